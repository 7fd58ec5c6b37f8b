// Bytes as uppercase hex text, two characters a byte, high half first, so
// that any bytes fit in an INI value.
#ifndef ZQ_PEERID_HEX_CODEC_H_
#define ZQ_PEERID_HEX_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/hex_digit.h"

namespace zq {

// Writes the two characters of `byte` to `out` (no terminator). False,
// writing nothing, when `out` is null or `room` is below 2.
bool HexEncode(uint8_t byte, char* out, size_t room);

// Every byte of `bytes` in order: 2n characters for n bytes.
std::string HexEncode(std::string_view bytes);

// The bytes of the hex pairs in `text`; digits may be upper or lower case and
// an odd last character is ignored. Empty when there is no pair or any pair
// holds a character that is not a hex digit.
std::string HexDecode(std::string_view text);

}  // namespace zq

#endif  // ZQ_PEERID_HEX_CODEC_H_
