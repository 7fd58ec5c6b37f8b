/*
 * Converts bytes to uppercase hex text and back; decoding accepts either case.
 */
#include "peerid/hex_codec.h"

namespace zq {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

bool HexEncode(uint8_t byte, char* out, size_t room) {
  if (out == nullptr || room < 2) return false;
  // High half first, so 0xA0 gives A0.
  out[0] = kDigits[byte >> 4];
  out[1] = kDigits[byte & 0x0F];
  return true;
}

std::string HexEncode(std::string_view bytes) {
  std::string text(bytes.size() * 2, '\0');
  // Each byte fills its own pair of the presized text, so room is always exactly 2.
  for (size_t i = 0; i < bytes.size(); ++i) HexEncode(static_cast<uint8_t>(bytes[i]), &text[2 * i], 2);
  return text;
}

std::string HexDecode(std::string_view text) {
  const size_t pairs = text.size() / 2;
  std::string bytes(pairs, '\0');
  for (size_t i = 0; i < pairs; ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    // One bad pair discards the pairs already decoded.
    if (high < 0 || low < 0) return std::string();
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace zq
