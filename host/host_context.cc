#include "host/host_context.h"

#include <memory>

namespace zq {

HostContext::HostContext(Platform& system, std::chrono::milliseconds stat_exit_wait)
    : platform(system),
      monitor_config([&system] {
        auto config = std::make_unique<MonitorConfig>(system);
        config->NextRequest();  // the one being handled
        return config;
      }),
      monitor_filter([this] { return std::make_unique<CMonitorFilter>(monitor_config.Get()); }),
      stat_reporter([&system, stat_exit_wait] {
        // Made with the first statistic, on the reader thread, while the
        // main thread waits for it and the worker does not exist yet.
        system.http->Prepare();
        return std::make_unique<CStatReporter>(system.http, stat_exit_wait);
      }) {}

void HostContext::NextRequest() {
  if (monitor_config.made()) monitor_config.Get().NextRequest();
}

}  // namespace zq
