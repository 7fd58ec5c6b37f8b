// The browser's side of native messaging, over a ChildProcess: each frame
// is a 4-byte little-endian byte count, then that many bytes of UTF-8 JSON.
#ifndef ZQ_PLATFORM_FRAME_CLIENT_H_
#define ZQ_PLATFORM_FRAME_CLIENT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/little_endian.h"
#include "platform/child_process.h"

namespace zq {

// kEnd: the output ended at a frame boundary; kCutShort: inside a frame;
// kTooLarge: a length above kBrowserFrameLimit (nothing more is read, as a
// browser reads nothing more).
enum class FrameRead { kFrame, kEnd, kTimeout, kCutShort, kTooLarge };

// The frame that carries `payload`.
std::string EncodeFrame(std::string_view payload);

// False once the host's input is closed.
bool WriteFrame(ChildProcess& host, std::string_view payload);

// Reads the next frame into `payload`, waiting at most `timeout_ms` for it
// to start and complete. After kTooLarge, `size` holds the length read.
FrameRead ReadFrame(ChildProcess& host, std::string& payload, int timeout_ms, uint32_t* size = nullptr);

}  // namespace zq

#endif  // ZQ_PLATFORM_FRAME_CLIENT_H_
