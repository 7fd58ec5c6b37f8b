#include "host/host_context.h"

#include <memory>

namespace zq {

HostContext::HostContext(Platform& system, std::chrono::milliseconds stat_exit_wait)
    : platform(system),
      monitor_filter([&system] { return std::make_unique<CMonitorFilter>(system); }),
      stat_reporter([&system, stat_exit_wait] {
        return std::make_unique<CStatReporter>(system.http, stat_exit_wait);
      }) {}

}  // namespace zq
