/*
 * Probes a host over a pipe pair: start it, send one request frame, read one reply frame within
 * the timeout, close its input, then collect the exit status for DescribeReply.
 */
#include "setup/linux/host_probe_linux.h"

#include <memory>

#include "tools/frame_pipe.h"

namespace zq {
namespace {

std::string ExitText(int status) {
  if (status < 0) return "it did not exit and was stopped";
  // 137 gives "killed by signal 9", while 128 itself stays a plain exit status.
  if (status > 128) return "killed by signal " + std::to_string(status - 128);
  return "exit status " + std::to_string(status);
}

HostReply ReplyOf(HostPipe::ReadResult result) {
  switch (result) {
    case HostPipe::ReadResult::kFrame:
      return HostReply::kFrame;
    case HostPipe::ReadResult::kEnd:
      return HostReply::kEnd;
    case HostPipe::ReadResult::kTimeout:
      return HostReply::kTimeout;
    case HostPipe::ReadResult::kCutShort:
      return HostReply::kCutShort;
    case HostPipe::ReadResult::kTooLarge:
      return HostReply::kTooLarge;
  }
  // A value outside the listed cases reads as the end of output.
  return HostReply::kEnd;
}

}  // namespace

HostAnswer PipeHostProbe::Ask(const std::string& host, const std::vector<std::string>& arguments, int timeout_ms) {
  const std::unique_ptr<HostPipe> pipe = HostPipe::Start(host, {}, arguments, "/dev/null");
  if (!pipe) return DescribeReply(HostReply::kNotStarted, "", "", timeout_ms);
  std::string payload;
  HostPipe::ReadResult result = HostPipe::ReadResult::kEnd;
  // If the request cannot be written, nothing is read and the result stays kEnd.
  if (pipe->WriteFrame(kInfoRequest)) result = pipe->ReadFrame(payload, timeout_ms);
  pipe->CloseInput();
  const HostReply reply = ReplyOf(result);
  // Only replies that WaitsForExit selects get kExitWaitMs to exit; the others are waited on with
  // zero.
  const int status = pipe->Wait(WaitsForExit(reply) ? kExitWaitMs : 0);
  return DescribeReply(reply, payload, ExitText(status), timeout_ms);
}

}  // namespace zq
