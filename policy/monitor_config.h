// The link-monitoring configuration the download manager shares with its
// browser integrations: "config.ini" (read afresh on every use) and the
// filter INI, both in the BHO folder.
#ifndef ZQ_POLICY_MONITOR_CONFIG_H_
#define ZQ_POLICY_MONITOR_CONFIG_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "policy/ini_access.h"

namespace zq {

// The default of "ExtendNames": 64 extensions, each with its dot and a ";".
extern const char16_t kDefaultExtensionList[];
// The default of the site list: one webmail site.
extern const char16_t kSingleWebmailPattern[];
// An older default that is replaced by kSingleWebmailPattern when read.
extern const char16_t kLegacySiteList[];

std::u16string GetConfigIniPath(Platform& platform);
std::u16string GetFilterIniPath(Platform& platform);

// "config.ini", read afresh at every access.
IniFile ConfigIni(Platform& platform);

// "config.ini" [Monitor] "FilterSitesForUI", the legacy list migrated.
std::u16string ReadConfigSiteList(Platform& platform);
// "config.ini" [Monitor] "ExtendNames", with ";" appended (in memory) when
// it does not end in one.
std::u16string ReadExtensionList(Platform& platform);
// A number of "config.ini" that is on unless it reads as 0 (default 1).
bool ReadConfigSwitch(Platform& platform, std::u16string_view section, std::u16string_view key);

}  // namespace zq

#endif  // ZQ_POLICY_MONITOR_CONFIG_H_
