// Text built in a fixed buffer that the caller owns: no allocation, no
// locale, no stdio, so it is safe in a signal handler. Text that does not fit
// is cut at the end of the buffer and the cut is remembered.
#ifndef ZQ_BUG_HANDLER_FIXED_TEXT_H_
#define ZQ_BUG_HANDLER_FIXED_TEXT_H_

#include <cstddef>
#include <cstdint>

namespace zq {

class FixedText {
 public:
  // `capacity` counts the terminating NUL; it must be at least 1.
  FixedText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) { buffer_[0] = '\0'; }

  FixedText& Add(const char* text);
  FixedText& Add(const char* text, size_t length);
  FixedText& Add(char c) { return Add(&c, 1); }
  // In decimal, with leading zeros up to `width` digits.
  FixedText& Decimal(uint64_t value, int width = 0);
  FixedText& SignedDecimal(int64_t value);
  // "0x" and 16 hexadecimal digits.
  FixedText& Hex(uint64_t value);
  // "0x" and as many hexadecimal digits as needed.
  FixedText& ShortHex(uint64_t value);

  const char* c_str() const { return buffer_; }
  size_t size() const { return length_; }
  bool cut() const { return cut_; }
  void Clear() {
    length_ = 0;
    cut_ = false;
    buffer_[0] = '\0';
  }

 private:
  FixedText& Digits(uint64_t value, unsigned base, int width);

  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
  bool cut_ = false;
};

// A FixedText with its buffer inside.
template <size_t kCapacity>
class FixedTextBuffer : public FixedText {
 public:
  FixedTextBuffer() : FixedText(storage_, kCapacity) {}
  FixedTextBuffer(const FixedTextBuffer&) = delete;
  FixedTextBuffer& operator=(const FixedTextBuffer&) = delete;

 private:
  char storage_[kCapacity];
};

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_FIXED_TEXT_H_
