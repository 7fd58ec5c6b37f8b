// The link-monitoring configuration the download manager shares with its
// browser integrations: "config.ini" (seen as it is at every use) and the
// filter INI, both in the BHO folder.
#ifndef ZQ_POLICY_MONITOR_CONFIG_H_
#define ZQ_POLICY_MONITOR_CONFIG_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/profile_cache.h"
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

// The two shared INI files of one process: their paths, built once (they
// depend only on the environment, which cannot change under a running
// process), and their parsed copies, kept while the files stay unchanged.
// Made on first use and kept to the end of the process; used by the reader
// thread only. Made at the start of a request, and told of each next one.
class MonitorConfig {
 public:
  explicit MonitorConfig(Platform& platform);
  MonitorConfig(const MonitorConfig&) = delete;
  MonitorConfig& operator=(const MonitorConfig&) = delete;

  Platform& platform() { return platform_; }
  // UTF-8 paths; empty when there is no BHO folder.
  const std::string& config_ini_path() const { return config_ini_path_; }
  const std::string& filter_ini_path() const { return filter_ini_path_; }

  // A request sees each file as it was at its first read in that request;
  // before the first NextRequest, each read sees the file as it is then.
  IniFile ConfigIni() { return IniFile(platform_, config_ini_path_, cache_); }
  IniFile FilterIni() { return IniFile(platform_, filter_ini_path_, cache_); }
  void NextRequest() { cache_.NextRequest(); }

 private:
  Platform& platform_;
  ProfileCache cache_;
  std::string config_ini_path_;
  std::string filter_ini_path_;
};

// "config.ini" [Monitor] "FilterSitesForUI", the legacy list migrated.
std::u16string ReadConfigSiteList(MonitorConfig& config);
// "config.ini" [Monitor] "ExtendNames", with ";" appended (in memory) when
// it does not end in one.
std::u16string ReadExtensionList(MonitorConfig& config);
// A number of "config.ini" that is on unless it reads as 0 (default 1).
bool ReadConfigSwitch(MonitorConfig& config, std::u16string_view section, std::u16string_view key);

}  // namespace zq

#endif  // ZQ_POLICY_MONITOR_CONFIG_H_
