/*
 * Defines the default lists and the two BHO-folder INI paths, and MonitorConfig, which builds both
 * paths once at construction. Each reader makes a fresh cache-backed IniFile for "config.ini", so
 * it sees the file as the cache presents it at that moment. The site-list reader also replaces the
 * legacy default with the single webmail pattern, both in the value it returns and in the file.
 */
#include "policy/monitor_config.h"

#include <string_view>

#include "base/utf16.h"
#include "policy/bho_folder.h"
#include "policy/ini_access.h"

namespace zq {

// Each entry ends in ";", so a lookup of ".mp" plus ";" cannot match inside ".mp3;".
const char16_t kDefaultExtensionList[] =
    u".asf;.avi;.exe;.iso;.mp3;.mpeg;.mpg;.mpga;.ra;.rar;.rm;.rmvb;.tar;.wma;.wmp;.wmv;.mov;.zip;"
    u".3gp;.chm;.mdf;.torrent;.jar;.msi;.arj;.bin;.dll;.psd;.hqx;.sit;.lzh;.gz;.tgz;.xlsx;.xls;"
    u".doc;.docx;.ppt;.pptx;.flv;.swf;.mkv;.tp;.ts;.flac;.ape;.wav;.aac;.txt;.dat;.7z;.ttf;.bat;"
    u".jm;.jmx;.pdf;.mp4;.apk;.ipa;.epub;.mobi;.deb;.sisx;.cab;";
const char16_t kSingleWebmailPattern[] = u"*.webmail.example";
const char16_t kLegacySiteList[] =
    u"*.mail.example.com||*.inbox.example.net||*.letters.example||*.post.example.org||"
    u"*.webmail.example||*.mx.test";

// The lengths exclude the terminating NUL, and they must change together with the lists.
static_assert(std::size(kDefaultExtensionList) - 1 == 327);
static_assert(std::size(kSingleWebmailPattern) - 1 == 17);
static_assert(std::size(kLegacySiteList) - 1 == 108);

std::u16string GetConfigIniPath(Platform& platform) { return GetBhoFilePath(platform, u"config.ini"); }

std::u16string GetFilterIniPath(Platform& platform) {
  return GetBhoFilePath(platform, u"VelmorBhoFileterConfig.ini");
}

MonitorConfig::MonitorConfig(Platform& platform)
    : platform_(platform),
      cache_(platform.files, platform.profile_codec),
      config_ini_path_(WideToUtf8(GetConfigIniPath(platform))),
      filter_ini_path_(WideToUtf8(GetFilterIniPath(platform))) {}

std::u16string ReadConfigSiteList(MonitorConfig& monitor_config) {
  IniFile config = monitor_config.ConfigIni();
  std::u16string value = ReadIniString(config, u"Monitor", u"FilterSitesForUI", kSingleWebmailPattern);
  // Only an exact match of the whole legacy text is migrated; an edited list is kept.
  if (value == kLegacySiteList) {
    value = kSingleWebmailPattern;
    // The write is made only while the file still holds the legacy list, so a value stored since
    // the read is kept.
    config.WriteIf(u"Monitor", u"FilterSitesForUI", kSingleWebmailPattern,
                   [](std::u16string_view stored) { return stored == kLegacySiteList; });
  }
  return value;
}

std::u16string ReadExtensionList(MonitorConfig& monitor_config) {
  IniFile config = monitor_config.ConfigIni();
  std::u16string value = ReadIniString(config, u"Monitor", u"ExtendNames", kDefaultExtensionList);
  // ".ZIP;.mkv" becomes ".ZIP;.mkv;", so a lookup of ".mkv;" matches; the file keeps the old text.
  if (!value.empty() && value.back() != u';') value.push_back(u';');
  return value;
}

bool ReadConfigSwitch(MonitorConfig& monitor_config, std::u16string_view section, std::u16string_view key) {
  IniFile config = monitor_config.ConfigIni();
  // Any nonzero number means on; "abc" reads as 0 and so turns the switch off.
  return ReadIniUInt(config, section, key, 1) != 0;
}

}  // namespace zq
