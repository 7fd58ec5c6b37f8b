/*
 * Answers the three configuration commands by mapping each exactly matched selector to one
 * setting. Boolean monitor switches come from the classifier or from config switches; filter lists
 * are read from the main or the filter INI, and SetFilters writes one of them after rejecting
 * multi-line values. For an unknown selector each function returns false and leaves the out value
 * unchanged.
 */
#include "policy/config_commands.h"

#include "base/utf16.h"
#include "policy/ini_access.h"
#include "policy/monitor_config.h"

namespace zq {

bool GetIsMonitorProtocol(MonitorConfig& config, Lazy<CMonitorFilter>& filter, const std::string& selector,
                          bool& value) {
  if (selector == "MonitorIE") {
    // Only this selector builds the classifier, on its first use.
    value = filter.Get().IsMonitorOn();
  } else if (selector == "MonitorEmule") {
    value = ReadConfigSwitch(config, u"EMuleGenericSettings", u"EMuleWatchLink");
  } else if (selector == "MonitorMagnet") {
    value = ReadConfigSwitch(config, u"MagnetGenericSettings", u"MagnetWatchLink");
  } else if (selector == "MonitorTradition") {
    value = ReadConfigSwitch(config, u"Monitor", u"WatchTraditionLink");
  } else {
    return false;
  }
  return true;
}

bool GetFiters(MonitorConfig& config, const std::string& selector, std::string& value) {
  if (selector == "MonitorDemain") {
    value = WideToUtf8(ReadConfigSiteList(config));
  } else if (selector == "FilterDemain") {
    IniFile filter = config.FilterIni();
    // A missing key reads as the empty default.
    value = WideToUtf8(ReadIniString(filter, u"Monitor", u"FilterSitesForUI", u""));
  } else if (selector == "MonitorFileExt") {
    value = WideToUtf8(ReadExtensionList(config));
  } else {
    return false;
  }
  return true;
}

bool SetFilters(MonitorConfig& config, const std::string& selector, const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  const std::u16string wide = Utf8ToWide(value);
  // "MonitorDomain" writes FilterSitesForUI of the main config INI, while "FilterDomain" writes
  // the same key in the filter INI.
  if (selector == "MonitorDomain") {
    IniFile file = config.ConfigIni();
    return WriteIniString(file, u"Monitor", u"FilterSitesForUI", wide);
  }
  if (selector == "FilterDomain") {
    IniFile filter = config.FilterIni();
    return WriteIniString(filter, u"Monitor", u"FilterSitesForUI", wide);
  }
  // The extension list goes to ExtendNames of the main config INI, the key ReadExtensionList is
  // paired with here.
  if (selector == "MonitorFileExt") {
    IniFile file = config.ConfigIni();
    return WriteIniString(file, u"Monitor", u"ExtendNames", wide);
  }
  return false;
}

}  // namespace zq
