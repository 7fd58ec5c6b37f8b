// The probe over a pipe pair and posix_spawn (tools/frame_pipe).
#ifndef ZQ_SETUP_LINUX_HOST_PROBE_LINUX_H_
#define ZQ_SETUP_LINUX_HOST_PROBE_LINUX_H_

#include "setup/host_probe.h"

namespace zq {

class PipeHostProbe : public HostProbe {
 public:
  HostAnswer Ask(const std::string& host, const std::vector<std::string>& arguments, int timeout_ms) override;
};

}  // namespace zq

#endif  // ZQ_SETUP_LINUX_HOST_PROBE_LINUX_H_
