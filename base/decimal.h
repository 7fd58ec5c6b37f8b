// Decimal numbers in text: a lenient reading of the number a text starts
// with, and a strict one of a text that is nothing but digits.
#ifndef ZQ_BASE_DECIMAL_H_
#define ZQ_BASE_DECIMAL_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace zq {

// Leading white space, an optional sign, then the digits up to the first
// other character. No digits give 0; out of range clamps to the 32-bit
// signed limits.
int32_t ParseDecimalInt(std::u16string_view text);

// A text of nothing but ASCII digits, one to nine of them, so that every
// such text fits; nullopt for anything else (empty, a sign, white space, a
// tenth digit).
std::optional<int32_t> ParsePlainDecimal(std::string_view text);

}  // namespace zq

#endif  // ZQ_BASE_DECIMAL_H_
