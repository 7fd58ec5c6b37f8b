// Decimal numbers as the system's text-to-integer conversion reads them.
#ifndef ZQ_BASE_DECIMAL_H_
#define ZQ_BASE_DECIMAL_H_

#include <cstdint>
#include <string_view>

namespace zq {

// Leading white space, an optional sign, then the digits up to the first
// other character. No digits give 0; out of range clamps to the 32-bit
// signed limits.
int32_t ParseDecimalInt(std::u16string_view text);

}  // namespace zq

#endif  // ZQ_BASE_DECIMAL_H_
