// Starts a host as a browser would and asks it "GetQuorrelInfo". Blocks for
// at most the time given plus a short wait for the host to exit; the host
// is killed if it is still running then.
#ifndef ZQ_TOOLS_SETUP_HOST_PROBE_H_
#define ZQ_TOOLS_SETUP_HOST_PROBE_H_

#include <string>
#include <vector>

namespace zq {

struct HostAnswer {
  bool answered = false;
  // The host's "nativeVersion" when it answered, else why it did not.
  std::string detail;
};

// Runs `host` with `arguments` in this process's environment, its errors
// thrown away.
HostAnswer AskHost(const std::string& host, const std::vector<std::string>& arguments, int timeout_ms);

}  // namespace zq

#endif  // ZQ_TOOLS_SETUP_HOST_PROBE_H_
