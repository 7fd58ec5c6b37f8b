// The probe over anonymous pipes and CreateProcessW. The reply is read by
// polling the pipe, which anonymous pipes allow where they allow no
// overlapped reads, so that a silent host cannot hold the setup program.
#ifndef ZQ_SETUP_WIN_HOST_PROBE_WIN_H_
#define ZQ_SETUP_WIN_HOST_PROBE_WIN_H_

#include "setup/host_probe.h"

namespace zq {

class PipeHostProbe : public HostProbe {
 public:
  HostAnswer Ask(const std::string& host, const std::vector<std::string>& arguments, int timeout_ms) override;
};

}  // namespace zq

#endif  // ZQ_SETUP_WIN_HOST_PROBE_WIN_H_
