// The link-monitoring configuration the download manager shares with its
// browser integrations: "config.ini" (read afresh on every use) and the
// filter INI, both in the BHO folder.
#ifndef ZQ_POLICY_MONITOR_CONFIG_H_
#define ZQ_POLICY_MONITOR_CONFIG_H_

#include <string>
#include <string_view>

#include "base/lazy.h"
#include "platform/platform.h"

namespace zq {

class CMonitorFilter;

// The default of "ExtendNames": 64 extensions, each with its dot and a ";".
extern const char16_t kDefaultExtensionList[];
// The default of the site list: one webmail site.
extern const char16_t kSingleWebmailPattern[];
// An older default that is replaced by kSingleWebmailPattern when read.
extern const char16_t kLegacySiteList[];

std::u16string GetConfigIniPath(Platform& platform);
std::u16string GetFilterIniPath(Platform& platform);

// "config.ini" [Monitor] "FilterSitesForUI", the legacy list migrated.
std::u16string ReadConfigSiteList(Platform& platform);
// "config.ini" [Monitor] "ExtendNames", with ";" appended (in memory) when
// it does not end in one.
std::u16string ReadExtensionList(Platform& platform);
// A number of "config.ini" that is on unless it reads as 0 (default 1).
bool ReadConfigSwitch(Platform& platform, std::u16string_view section, std::u16string_view key);

// The commands. Selectors are compared exactly; an unknown one fails.
// "MonitorIE" asks `filter`, the process-wide classifier, made on first use.
bool GetIsMonitorProtocol(Platform& platform, Lazy<CMonitorFilter>& filter, const std::string& selector,
                          bool& value);
bool GetFiters(Platform& platform, const std::string& selector, std::string& value);
// Refuses a value containing CR or LF, which would add keys of its own to
// the shared file; true only when the value was written.
bool SetFilters(Platform& platform, const std::string& selector, const std::string& value);

}  // namespace zq

#endif  // ZQ_POLICY_MONITOR_CONFIG_H_
