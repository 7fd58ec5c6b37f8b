#include "policy/monitor_config.h"

#include <string_view>

#include "base/utf16.h"
#include "policy/bho_folder.h"
#include "policy/ini_access.h"
#include "policy/monitor_filter.h"

namespace zq {

const char16_t kDefaultExtensionList[] =
    u".asf;.avi;.exe;.iso;.mp3;.mpeg;.mpg;.mpga;.ra;.rar;.rm;.rmvb;.tar;.wma;.wmp;.wmv;.mov;.zip;"
    u".3gp;.chm;.mdf;.torrent;.jar;.msi;.arj;.bin;.dll;.psd;.hqx;.sit;.lzh;.gz;.tgz;.xlsx;.xls;"
    u".doc;.docx;.ppt;.pptx;.flv;.swf;.mkv;.tp;.ts;.flac;.ape;.wav;.aac;.txt;.dat;.7z;.ttf;.bat;"
    u".jm;.jmx;.pdf;.mp4;.apk;.ipa;.epub;.mobi;.deb;.sisx;.cab;";
const char16_t kSingleWebmailPattern[] = u"*.webmail.example";
const char16_t kLegacySiteList[] =
    u"*.mail.example.com||*.inbox.example.net||*.letters.example||*.post.example.org||"
    u"*.webmail.example||*.mx.test";

static_assert(std::size(kDefaultExtensionList) - 1 == 327);
static_assert(std::size(kSingleWebmailPattern) - 1 == 17);
static_assert(std::size(kLegacySiteList) - 1 == 108);

namespace {

IniFile ConfigIni(Platform& platform) { return IniFile(platform, GetConfigIniPath(platform)); }

}  // namespace

std::u16string GetConfigIniPath(Platform& platform) { return GetBhoFilePath(platform, u"config.ini"); }

std::u16string GetFilterIniPath(Platform& platform) {
  return GetBhoFilePath(platform, u"VelmorBhoFileterConfig.ini");
}

std::u16string ReadConfigSiteList(Platform& platform) {
  IniFile config = ConfigIni(platform);
  std::u16string value = ReadIniString(config, u"Monitor", u"FilterSitesForUI", kSingleWebmailPattern);
  if (value == kLegacySiteList) {
    value = kSingleWebmailPattern;
    config.WriteIf(u"Monitor", u"FilterSitesForUI", kSingleWebmailPattern,
                   [](std::u16string_view stored) { return stored == kLegacySiteList; });
  }
  return value;
}

std::u16string ReadExtensionList(Platform& platform) {
  IniFile config = ConfigIni(platform);
  std::u16string value = ReadIniString(config, u"Monitor", u"ExtendNames", kDefaultExtensionList);
  if (!value.empty() && value.back() != u';') value.push_back(u';');
  return value;
}

bool ReadConfigSwitch(Platform& platform, std::u16string_view section, std::u16string_view key) {
  IniFile config = ConfigIni(platform);
  return ReadIniUInt(config, section, key, 1) != 0;
}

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
