// The objects that live once per process and the view's host settings,
// gathered so that each command handler can be given what it uses.
#ifndef ZQ_HOST_HOST_CONTEXT_H_
#define ZQ_HOST_HOST_CONTEXT_H_

#include <chrono>

#include "base/lazy.h"
#include "peerid/peer_id.h"
#include "platform/platform.h"
#include "policy/host_settings.h"
#include "policy/monitor_config.h"
#include "policy/monitor_filter.h"
#include "report/stat_reporter.h"

namespace zq {

// Owned by HostMain from start-up to exit. The shared configuration, the
// classifier and the statistics reporter are made on their first use; at
// exit the reporter goes first, waiting at most `stat_exit_wait` for its
// worker.
struct HostContext {
  explicit HostContext(Platform& platform, std::chrono::milliseconds stat_exit_wait = CStatReporter::kExitWait);
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;

  Platform& platform;
  PeerIdCache peer_ids;
  Lazy<MonitorConfig> monitor_config;
  Lazy<CMonitorFilter> monitor_filter;
  Lazy<CStatReporter> stat_reporter;

  // Called as each request starts: the shared INI files are checked for
  // changes once per request.
  void NextRequest();
};

// What the dispatcher hands to a command's handler: the process-wide objects
// and the host settings the view owns. Used only on the reader thread.
struct CommandContext {
  HostContext& host;
  CHostSettings& settings;
};

}  // namespace zq

#endif  // ZQ_HOST_HOST_CONTEXT_H_
