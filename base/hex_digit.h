// The value of a hex digit, shared by every reader of hex text.
#ifndef ZQ_BASE_HEX_DIGIT_H_
#define ZQ_BASE_HEX_DIGIT_H_

namespace zq {

// The value of one hex digit, 0-15, upper or lower case; -1 for any other
// character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace zq

#endif  // ZQ_BASE_HEX_DIGIT_H_
