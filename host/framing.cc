#include "host/framing.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/little_endian.h"

namespace zq {
namespace {

// Input is read this much at a time, so that requests that arrive together
// cost one read, and a frame is cut from the buffer in place.
constexpr size_t kBlockBytes = 64 * 1024;

// The bytes read from the input and not yet taken, in one buffer that grows
// for a large frame and shrinks back after it.
class InputBuffer {
 public:
  explicit InputBuffer(ByteSource& in) : in_(in) {}

  // Makes the next `count` bytes available at data(); false when the input
  // ends first.
  bool Need(size_t count) {
    if (end_ - begin_ >= count) return true;
    Reserve(count);
    while (end_ - begin_ < count) {
      const size_t n = in_.Read(buffer_.get() + end_, capacity_ - end_);
      if (n == 0) return false;
      end_ += n;
    }
    return true;
  }

  const char* data() const { return buffer_.get() + begin_; }

  // Takes `count` bytes that Need made available.
  void Take(size_t count) {
    begin_ += count;
    if (begin_ == end_) begin_ = end_ = 0;
    if (capacity_ > kBlockBytes && end_ - begin_ <= kBlockBytes) Resize(kBlockBytes);
  }

  // Drops the next `count` bytes without holding them; false when the input
  // ends first.
  bool Skip(size_t count) {
    while (count > 0) {
      const size_t block = std::min(count, kBlockBytes);
      if (!Need(block)) return false;
      Take(block);
      count -= block;
    }
    return true;
  }

 private:
  // Room for `count` bytes from begin_, and for a whole block to be read
  // where a frame is small.
  void Reserve(size_t count) {
    const size_t wanted = std::max(count, kBlockBytes);
    if (wanted > capacity_) {
      Resize(wanted);
    } else if (begin_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
  }

  void Resize(size_t capacity) {
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (end_ > begin_) std::memcpy(bigger.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }

  ByteSource& in_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;  // the first byte not yet taken
  size_t end_ = 0;    // one past the last byte read
};

}  // namespace

void RunReadLoop(ByteSource& in, const PayloadHandler& handle) {
  InputBuffer input(in);
  for (;;) {
    if (!input.Need(4)) return;
    const auto length = static_cast<int32_t>(DecodeUint32LE(input.data()));
    input.Take(4);
    if (length == 0) return;
    if (length > kMaxHeldFrameBytes) {
      if (!input.Skip(static_cast<size_t>(length))) return;
      continue;
    }
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    if (!input.Need(size)) return;
    const std::string_view payload(input.data(), size);
    const bool stop = handle(payload);
    input.Take(size);
    if (stop) return;
  }
}

void SendReply(ByteSink& out, std::string_view text) {
  out.Write(EncodeUint32LE(static_cast<uint32_t>(text.size())));
  out.Write(text);
  out.Flush();
}

}  // namespace zq
