#include "host/framing.h"

#include <algorithm>
#include <string>

#include "base/little_endian.h"

namespace zq {
namespace {

constexpr size_t kBlockBytes = 1024 * 1024;

// Appends exactly `count` bytes to `bytes`; false when the input ends first.
bool ReadExactly(ByteSource& in, size_t count, std::string& bytes) {
  while (count > 0) {
    const size_t block = std::min(count, kBlockBytes);
    const size_t start = bytes.size();
    bytes.resize(start + block);
    size_t got = 0;
    while (got < block) {
      const size_t n = in.Read(&bytes[start + got], block - got);
      if (n == 0) return false;
      got += n;
    }
    count -= block;
  }
  return true;
}

bool Discard(ByteSource& in, size_t count) {
  std::string block;
  while (count > 0) {
    block.clear();
    const size_t size = std::min(count, kBlockBytes);
    if (!ReadExactly(in, size, block)) return false;
    count -= size;
  }
  return true;
}

}  // namespace

void RunReadLoop(ByteSource& in, const PayloadHandler& handle) {
  for (;;) {
    std::string header;
    if (!ReadExactly(in, 4, header)) return;
    const auto length = static_cast<int32_t>(DecodeUint32LE(header.data()));
    if (length == 0) return;
    if (length > kMaxHeldFrameBytes) {
      if (!Discard(in, static_cast<size_t>(length))) return;
      continue;
    }
    std::string payload;
    if (length > 0 && !ReadExactly(in, static_cast<size_t>(length), payload)) return;
    if (handle(payload)) return;
  }
}

void SendReply(ByteSink& out, std::string_view text) {
  out.Write(EncodeUint32LE(static_cast<uint32_t>(text.size())));
  out.Write(text);
  out.Flush();
}

}  // namespace zq
