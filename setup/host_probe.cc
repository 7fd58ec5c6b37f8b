/*
 * Starts a host program, sends it one framed info request, reads at most one framed reply within
 * the time given, and turns what happened into a HostAnswer. Ask runs the steps in order: start,
 * write, read, close the host's input, then give the host kExitWaitMs to exit or stop it at once,
 * depending on the outcome. ReplyOf maps the read outcome onto HostReply. DescribeReply then
 * builds the detail from that outcome, the payload and the exit text. A version counts only when
 * VersionIn finds one in the payload.
 */
#include "setup/host_probe.h"

#include <json/json.h>

#include <memory>

#include "platform/child_process.h"
#include "platform/frame_client.h"

namespace zq {
namespace {

// Maps each read outcome to its reply one to one. The final return is reached only for a value
// outside the enum, which is then treated as an end without an answer.
HostReply ReplyOf(FrameRead read) {
  switch (read) {
    case FrameRead::kFrame:
      return HostReply::kFrame;
    case FrameRead::kEnd:
      return HostReply::kEnd;
    case FrameRead::kTimeout:
      return HostReply::kTimeout;
    case FrameRead::kCutShort:
      return HostReply::kCutShort;
    case FrameRead::kTooLarge:
      return HostReply::kTooLarge;
  }
  return HostReply::kEnd;
}

// How the host ended, waiting `wait_ms` for it; stopped if it has not.
std::string EndHost(ChildProcess& host, int wait_ms) {
  // A wait_ms of 0, which Ask passes after a timeout or an oversized frame, gives the host no
  // time, so a host still running is killed here.
  if (const std::optional<ChildExit> exit = host.Wait(wait_ms)) return DescribeExit(*exit);
  host.Kill();
  // The result is ignored because the message below is fixed whether or not the killed host ends
  // within kEndWaitMs.
  host.Wait(ChildProcess::kEndWaitMs);
  return "it did not exit and was stopped";
}

std::string VersionIn(const std::string& payload) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value reply;
  // Unparsable text or a top-level value that is not an object yields the empty string, which
  // DescribeReply treats as no answer.
  if (!reader->parse(payload.data(), payload.data() + payload.size(), &reply, nullptr) || !reply.isObject()) {
    return "";
  }
  const Json::Value& result = reply["result"];
  // The funcName must echo the request. A reply naming "Other" with a valid nativeVersion still
  // yields "".
  if (reply["funcName"] != "GetQuorrelInfo" || !result.isArray() || result.empty() || !result[0].isObject()) return "";
  const Json::Value& version = result[0]["nativeVersion"];
  return version.isString() ? version.asString() : "";
}

}  // namespace

HostAnswer PipeHostProbe::Ask(const std::string& host, const std::vector<std::string>& arguments, int timeout_ms) {
  const std::unique_ptr<ChildProcess> child = ChildProcess::Start({host, arguments, std::nullopt, "", kNullDevice});
  if (!child) return DescribeReply(HostReply::kNotStarted, "", "", timeout_ms);
  std::string payload;
  FrameRead read = FrameRead::kEnd;
  // If the request cannot be written, read stays kEnd, so the answer reports that the host ended
  // without answering, with its exit text.
  if (WriteFrame(*child, kInfoRequest)) read = ReadFrame(*child, payload, timeout_ms);
  // Closing the host's input ends its stream of requests, so a host that answered can exit during
  // the wait that follows.
  child->CloseInput();
  const HostReply reply = ReplyOf(read);
  const std::string exit_text = EndHost(*child, WaitsForExit(reply) ? kExitWaitMs : 0);
  return DescribeReply(reply, payload, exit_text, timeout_ms);
}

HostAnswer DescribeReply(HostReply reply, const std::string& payload, const std::string& exit_text, int timeout_ms) {
  HostAnswer answer;
  switch (reply) {
    case HostReply::kNotStarted:
      answer.detail = "the host could not be started";
      break;
    case HostReply::kFrame: {
      const std::string version = VersionIn(payload);
      answer.answered = !version.empty();
      // Only the first 80 characters of a foreign payload are shown. A payload of 100 'x' shows as
      // 80.
      answer.detail = answer.answered ? version : "it answered something else: " + payload.substr(0, 80);
      break;
    }
    case HostReply::kEnd:
      answer.detail = "it ended without answering (" + exit_text + ")";
      break;
    case HostReply::kTimeout:
      // Integer division: 5000 ms reads "5 s", 1500 ms reads "1 s", and anything under 1000 ms
      // reads "0 s".
      answer.detail = "it did not answer within " + std::to_string(timeout_ms / 1000) + " s";
      break;
    case HostReply::kCutShort:
      answer.detail = "its answer was cut short (" + exit_text + ")";
      break;
    case HostReply::kTooLarge:
      // Text on the host's stdout reads as a length of gigabytes.
      answer.detail = "it wrote something that is not a frame";
      break;
  }
  return answer;
}

}  // namespace zq
