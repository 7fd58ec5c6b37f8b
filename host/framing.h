// Both directions of the native messaging framing: a 4-byte little-endian
// length, then that many bytes of UTF-8 JSON.
#ifndef ZQ_HOST_FRAMING_H_
#define ZQ_HOST_FRAMING_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/little_endian.h"
#include "platform/browser_channel.h"

namespace zq {

// Frames longer than this are read and thrown away in blocks, never held in
// memory, and get no reply: no real request comes near it.
constexpr int32_t kMaxHeldFrameBytes = 64 * 1024 * 1024;

// Browsers close the port on a larger frame from the host.
constexpr size_t kMaxReplyBytes = kBrowserFrameLimit;

// Handles one payload; returns true when reading is to stop.
using PayloadHandler = std::function<bool(std::string_view payload)>;

// Reads frames until end of input, a zero length, or `handle` returning true.
// A length with its top bit set reads no payload: `handle` gets an empty one.
// A payload cut short by the end of input is not handled.
void RunReadLoop(ByteSource& in, const PayloadHandler& handle);

// Writes `text` as one frame, its length in bytes, and flushes.
void SendReply(ByteSink& out, std::string_view text);

}  // namespace zq

#endif  // ZQ_HOST_FRAMING_H_
