#include "policy/config_commands.h"

#include "base/utf16.h"
#include "policy/ini_access.h"
#include "policy/monitor_config.h"

namespace zq {

bool GetIsMonitorProtocol(Platform& platform, Lazy<CMonitorFilter>& filter, const std::string& selector,
                          bool& value) {
  if (selector == "MonitorIE") {
    value = filter.Get().IsMonitorOn();
  } else if (selector == "MonitorEmule") {
    value = ReadConfigSwitch(platform, u"EMuleGenericSettings", u"EMuleWatchLink");
  } else if (selector == "MonitorMagnet") {
    value = ReadConfigSwitch(platform, u"MagnetGenericSettings", u"MagnetWatchLink");
  } else if (selector == "MonitorTradition") {
    value = ReadConfigSwitch(platform, u"Monitor", u"WatchTraditionLink");
  } else {
    return false;
  }
  return true;
}

bool GetFiters(Platform& platform, const std::string& selector, std::string& value) {
  if (selector == "MonitorDemain") {
    value = WideToUtf8(ReadConfigSiteList(platform));
  } else if (selector == "FilterDemain") {
    IniFile filter(platform, GetFilterIniPath(platform));
    value = WideToUtf8(ReadIniString(filter, u"Monitor", u"FilterSitesForUI", u""));
  } else if (selector == "MonitorFileExt") {
    value = WideToUtf8(ReadExtensionList(platform));
  } else {
    return false;
  }
  return true;
}

bool SetFilters(Platform& platform, const std::string& selector, const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  const std::u16string wide = Utf8ToWide(value);
  if (selector == "MonitorDomain") {
    IniFile config = ConfigIni(platform);
    return WriteIniString(config, u"Monitor", u"FilterSitesForUI", wide);
  }
  if (selector == "FilterDomain") {
    IniFile filter(platform, GetFilterIniPath(platform));
    return WriteIniString(filter, u"Monitor", u"FilterSitesForUI", wide);
  }
  if (selector == "MonitorFileExt") {
    IniFile config = ConfigIni(platform);
    return WriteIniString(config, u"Monitor", u"ExtendNames", wide);
  }
  return false;
}

}  // namespace zq
