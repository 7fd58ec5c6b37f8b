/*
 * Builds NUL-terminated text in a caller-owned buffer by appending. Every number goes through
 * Digits, which writes the digits backwards, pads them with zeros, reverses them and passes them
 * to the length-checked Add, so a number that does not fit is cut like any other text.
 */
#include "bug_handler/fixed_text.h"

#include <cstring>

namespace zq {

FixedText& FixedText::Add(const char* text) { return Add(text, strlen(text)); }

FixedText& FixedText::Add(const char* text, size_t length) {
  // One byte always stays free for the NUL. With capacity 8 and 5 bytes used, room is 2: adding
  // "abc" keeps "ab" and sets cut_.
  const size_t room = capacity_ - 1 - length_;
  if (length > room) {
    length = room;
    cut_ = true;
  }
  memcpy(buffer_ + length_, text, length);
  length_ += length;
  buffer_[length_] = '\0';
  return *this;
}

FixedText& FixedText::Digits(uint64_t value, unsigned base, int width) {
  char digits[64];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0 && count < 64);
  while (count < width && count < 64) digits[count++] = '0';
  char reversed[64];
  for (int i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
  return Add(reversed, static_cast<size_t>(count));
}

FixedText& FixedText::Decimal(uint64_t value, int width) { return Digits(value, 10, width); }

FixedText& FixedText::SignedDecimal(int64_t value) {
  if (value >= 0) return Decimal(static_cast<uint64_t>(value));
  Add('-');
  return Decimal(0 - static_cast<uint64_t>(value));
}

FixedText& FixedText::Hex(uint64_t value) {
  Add("0x", 2);
  return Digits(value, 16, 16);
}

FixedText& FixedText::ShortHex(uint64_t value) {
  Add("0x", 2);
  return Digits(value, 16, 1);
}

}  // namespace zq
