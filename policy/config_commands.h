// The three configuration commands: "GetIsMonitorProtocol", "GetFiters" and
// "SetFilters", over the shared monitor configuration.
#ifndef ZQ_POLICY_CONFIG_COMMANDS_H_
#define ZQ_POLICY_CONFIG_COMMANDS_H_

#include <string>

#include "base/lazy.h"
#include "policy/monitor_config.h"
#include "policy/monitor_filter.h"

namespace zq {

// Selectors are compared exactly; an unknown one fails.
// "MonitorIE" asks `filter`, the process-wide classifier, made on first use.
bool GetIsMonitorProtocol(MonitorConfig& config, Lazy<CMonitorFilter>& filter, const std::string& selector,
                          bool& value);
bool GetFiters(MonitorConfig& config, const std::string& selector, std::string& value);
// Refuses a value containing CR or LF, which would add keys of its own to
// the shared file; true only when the value was written.
bool SetFilters(MonitorConfig& config, const std::string& selector, const std::string& value);

}  // namespace zq

#endif  // ZQ_POLICY_CONFIG_COMMANDS_H_
