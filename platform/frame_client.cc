/*
 * Messages to and from a child host are framed as a 4-byte little-endian length followed by the
 * payload. A frame is read under a single deadline that covers both the header and the payload.
 */
#include "platform/frame_client.h"

#include <chrono>

#include "base/little_endian.h"

namespace zq {
namespace {

using Clock = std::chrono::steady_clock;

// Reads exactly `size` bytes before `deadline`.
FrameRead ReadExactly(ChildProcess& host, char* buffer, size_t size, Clock::time_point deadline, bool at_frame_start) {
  size_t done = 0;
  while (done < size) {
    // The time left is recomputed on each pass, so several partial reads share one deadline rather
    // than each getting the full timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return FrameRead::kTimeout;
    size_t got = 0;
    switch (host.Read(buffer + done, size - done, got, static_cast<int>(left))) {
      case ChildProcess::ReadResult::kData:
        done += got;
        break;
      case ChildProcess::ReadResult::kTimeout:
        return FrameRead::kTimeout;
      case ChildProcess::ReadResult::kEnd:
        // Input ending before any byte of a frame is a clean end. Ending anywhere after that is a
        // frame cut short.
        return done == 0 && at_frame_start ? FrameRead::kEnd : FrameRead::kCutShort;
    }
  }
  return FrameRead::kFrame;
}

}  // namespace

std::string EncodeFrame(std::string_view payload) {
  // For example, "hi" encodes as bytes 02 00 00 00 followed by 'h' and 'i'.
  return EncodeUint32LE(static_cast<uint32_t>(payload.size())) + std::string(payload);
}

bool WriteFrame(ChildProcess& host, std::string_view payload) {
  // The header is written first. If that write fails, the short-circuit skips the payload.
  return host.Write(EncodeUint32LE(static_cast<uint32_t>(payload.size()))) && host.Write(payload);
}

FrameRead ReadFrame(ChildProcess& host, std::string& payload, int timeout_ms, uint32_t* size) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  char header[4];
  FrameRead result = ReadExactly(host, header, 4, deadline, true);
  if (result != FrameRead::kFrame) return result;
  const uint32_t length = DecodeUint32LE(header);
  if (size != nullptr) *size = length;
  // The length is reported before this check, so a caller can see an oversized length. The payload
  // is then left unread in the pipe.
  if (length > kBrowserFrameLimit) return FrameRead::kTooLarge;
  payload.assign(length, '\0');
  // A zero length needs no read, and its frame comes back as kFrame even when the deadline has
  // passed.
  result = ReadExactly(host, payload.data(), length, deadline, false);
  return result == FrameRead::kEnd ? FrameRead::kCutShort : result;
}

}  // namespace zq
