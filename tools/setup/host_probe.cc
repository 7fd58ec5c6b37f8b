/*
 * Probes a host the way a browser does: starts it, writes one GetQuorrelInfo frame, reads one
 * reply, closes its input, then waits for or stops the process. A reply counts only when it
 * carries a nativeVersion string, and every other outcome becomes a short reason.
 */
#include "tools/setup/host_probe.h"

#include <json/json.h>

#include <exception>
#include <memory>

#include "tools/frame_pipe.h"

namespace zq {
namespace {

// The reply must echo this funcName.
constexpr char kRequest[] = R"({"funcName":"GetQuorrelInfo"})";
// How long a host that answered, or failed to, gets to exit once its input
// is closed.
constexpr int kExitWaitMs = 2000;

// Reads HostPipe::Wait's value: -1 when stopped, 128 + signal otherwise, so 137 gives "killed by
// signal 9".
std::string ExitText(int status) {
  if (status < 0) return "it did not exit and was stopped";
  if (status > 128) return "killed by signal " + std::to_string(status - 128);
  return "exit status " + std::to_string(status);
}

std::string VersionIn(const std::string& payload) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value reply;
  if (!reader->parse(payload.data(), payload.data() + payload.size(), &reply, nullptr) || !reply.isObject()) {
    return "";
  }
  const Json::Value& result = reply["result"];
  // Needs {"funcName":"GetQuorrelInfo","result":[{...}]}, and the version comes from the first
  // element.
  if (reply["funcName"] != "GetQuorrelInfo" || !result.isArray() || result.empty() || !result[0].isObject()) return "";
  const Json::Value& version = result[0]["nativeVersion"];
  return version.isString() ? version.asString() : "";
}

}  // namespace

HostAnswer AskHost(const std::string& host, const std::vector<std::string>& arguments, int timeout_ms) {
  HostAnswer answer;
  // An empty environment passes on this process's own.
  const std::unique_ptr<HostPipe> pipe = HostPipe::Start(host, {}, arguments, "/dev/null");
  if (!pipe) {
    answer.detail = "the host could not be started";
    return answer;
  }
  std::string payload;
  // A failed write, meaning the host closed its input, reports as ending without answering.
  HostPipe::ReadResult result = HostPipe::ReadResult::kEnd;
  if (pipe->WriteFrame(kRequest)) result = pipe->ReadFrame(payload, timeout_ms);
  // Lets a host that reads until end of input exit before Wait.
  pipe->CloseInput();
  switch (result) {
    case HostPipe::ReadResult::kFrame: {
      const std::string version = VersionIn(payload);
      // An empty nativeVersion also counts as no answer.
      answer.answered = !version.empty();
      answer.detail = answer.answered ? version : "it answered something else: " + payload.substr(0, 80);
      pipe->Wait(kExitWaitMs);
      break;
    }
    case HostPipe::ReadResult::kEnd:
      answer.detail = "it ended without answering (" + ExitText(pipe->Wait(kExitWaitMs)) + ")";
      break;
    case HostPipe::ReadResult::kTimeout:
      // Integer division: 1500 ms prints "1 s".
      answer.detail = "it did not answer within " + std::to_string(timeout_ms / 1000) + " s";
      // Wait(0) gives no grace, so a still-running host is killed at once.
      pipe->Wait(0);
      break;
    case HostPipe::ReadResult::kCutShort:
      answer.detail = "its answer was cut short (" + ExitText(pipe->Wait(kExitWaitMs)) + ")";
      break;
    case HostPipe::ReadResult::kTooLarge:
      // Text on the host's stdout reads as a length of gigabytes.
      answer.detail = "it wrote something that is not a frame";
      pipe->Wait(0);
      break;
  }
  return answer;
}

}  // namespace zq
