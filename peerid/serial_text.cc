#include "peerid/serial_text.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "peerid/hex_codec.h"

namespace zq {
namespace {

constexpr size_t kSerialFirstByte = 10 * 2;
constexpr size_t kSerialBytes = 10 * 2;

bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 0-15, or -1 for a character that ends the hex reading. White space
// reads as a zero digit.
int HexValue(char c) { return IsSpace(c) ? 0 : HexDigitValue(c); }

// The bytes of `text` read as hex pairs, or false when it is not that. An
// odd last digit is dropped.
bool ReadHexPairs(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]);
    if (high < 0) return false;
    if (i + 1 == text.size()) break;
    const int low = HexValue(text[i + 1]);
    if (low < 0) return false;
    const auto byte = static_cast<unsigned char>(high * 16 + low);
    if (byte != 0 && !IsPrintable(byte)) return false;
    bytes.push_back(static_cast<char>(byte));
  }
  return true;
}

std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::string SerialFromIdentify(std::string_view identify) {
  if (identify.size() < kSerialFirstByte + kSerialBytes) return std::string();
  std::string serial;
  for (size_t i = kSerialFirstByte; i < kSerialFirstByte + kSerialBytes; i += 2) {
    serial.push_back(identify[i + 1]);
    serial.push_back(identify[i]);
  }
  serial = std::string(UpToZero(serial));
  serial.erase(std::remove(serial.begin(), serial.end(), ' '), serial.end());
  return serial;
}

std::string DecodeSerialText(std::string_view text, bool flip) {
  text = UpToZero(text);
  std::string result;
  if (!ReadHexPairs(text, result)) {
    const bool printable =
        std::all_of(text.begin(), text.end(), [](char c) { return IsPrintable(static_cast<unsigned char>(c)); });
    result = printable ? std::string(text) : std::string();
  }
  if (flip) {
    for (size_t i = 0; i + 1 < result.size(); i += 2) std::swap(result[i], result[i + 1]);
    // The last character of an odd length trades places with the end.
    if (result.size() % 2 == 1) result.pop_back();
  }
  // A zero byte from the hex digits ends the text, only after the flip.
  result.resize(UpToZero(result).size());
  const auto first = std::find_if_not(result.begin(), result.end(), IsSpace);
  const auto last = std::find_if_not(result.rbegin(), result.rend(), IsSpace).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace zq
