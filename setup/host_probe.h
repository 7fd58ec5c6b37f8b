// Starts a host as a browser would and asks it "GetQuorrelInfo". Blocks for
// at most the time given plus a short wait for the host to exit; the host
// is killed if it is still running then.
#ifndef ZQ_SETUP_HOST_PROBE_H_
#define ZQ_SETUP_HOST_PROBE_H_

#include <string>
#include <vector>

namespace zq {

struct HostAnswer {
  bool answered = false;
  // The host's "nativeVersion" when it answered, else why it did not.
  std::string detail;
};

class HostProbe {
 public:
  virtual ~HostProbe() = default;
  // Runs `host` with `arguments` in this process's environment, its errors
  // thrown away.
  virtual HostAnswer Ask(const std::string& host, const std::vector<std::string>& arguments, int timeout_ms) = 0;
};

// The probe over real pipes (platform/child_process.h).
class PipeHostProbe : public HostProbe {
 public:
  HostAnswer Ask(const std::string& host, const std::vector<std::string>& arguments, int timeout_ms) override;
};

// The request every probe sends.
inline constexpr char kInfoRequest[] = R"({"funcName":"GetQuorrelInfo"})";
// How long a host that answered, or failed to, gets to exit once its input
// is closed.
inline constexpr int kExitWaitMs = 2000;

// What came of reading the host's reply.
enum class HostReply { kNotStarted, kFrame, kEnd, kTimeout, kCutShort, kTooLarge };

// The answer for `reply`: `payload` is the frame read (kFrame), `exit_text`
// how the host ended ("exit status 1"), used where it explains the failure.
HostAnswer DescribeReply(HostReply reply, const std::string& payload, const std::string& exit_text, int timeout_ms);

// Whether the host should get kExitWaitMs to end after `reply`, or be
// stopped at once.
inline bool WaitsForExit(HostReply reply) { return reply != HostReply::kTimeout && reply != HostReply::kTooLarge; }

}  // namespace zq

#endif  // ZQ_SETUP_HOST_PROBE_H_
