// Decides whether the download manager takes a link over: by its scheme, its
// file extension, the page it was found on and the patterns the manager
// configures. "config.ini" is seen as it is at every call; the filter INI is
// read once per process. Used only by the reader thread.
#ifndef ZQ_POLICY_MONITOR_FILTER_H_
#define ZQ_POLICY_MONITOR_FILTER_H_

#include <string>
#include <utility>
#include <vector>

#include "base/lazy.h"
#include "platform/platform.h"
#include "policy/monitor_config.h"

namespace zq {

// A link with a query ("?") that is not a magnet link.
bool IsDynamicLink(std::u16string_view link);

class CMonitorFilter {
 public:
  // Loads the filter INI. `config` outlives the object.
  explicit CMonitorFilter(MonitorConfig& config);

  bool IsDownloadLink(std::u16string_view link, std::u16string_view referrer);
  // Monitoring is switched on and not suspended by a held Control key.
  bool IsMonitorOn();
  bool MatchDownPattern(std::u16string_view link, std::u16string_view referrer) const;
  bool MatchFilterPattern(std::u16string_view link) const;
  bool IsMonitoredProtocol(std::u16string_view link);
  bool IsMonitoredExtension(std::u16string_view link);
  // The "config.ini" site list does not name the referrer's site.
  bool IsSiteAllowed(std::u16string_view referrer);
  // The filter INI site list names the referrer's site.
  bool IsFilteredSite(std::u16string_view referrer) const;

 private:
  // Runs once; a second call does nothing.
  void LoadFilterIni();

  MonitorConfig& config_;
  std::vector<std::u16string> site_list_;
  std::vector<std::u16string> filter_patterns_;
  std::vector<std::pair<std::u16string, std::u16string>> download_patterns_;  // link, referrer
  bool loaded_ = false;
};

// The commands: "IsDownloadURL" and "IsMoniterURL". The second argument of
// each is accepted and not used. `filter` is the process-wide one, made on
// first use: a query link is answered without it.
bool IsDownloadURL(Lazy<CMonitorFilter>& filter, const std::string& link, const std::string& unused,
                   const std::string& referrer);
bool IsMoniterURL(Lazy<CMonitorFilter>& filter, const std::string& link, const std::string& unused);

}  // namespace zq

#endif  // ZQ_POLICY_MONITOR_FILTER_H_
