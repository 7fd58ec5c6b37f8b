/*
 * CMonitorFilter loads the filter INI once, from a single snapshot, into a site list, download
 * pattern pairs and filter patterns. IsDownloadLink then runs a chain of checks that read
 * "config.ini" through MonitorConfig on every call. Each missing key of "config.ini" is written
 * back with its default when read, so the order of the checks also fixes the order of keys in a
 * new file. IsDownloadURL rejects query links before it touches the Lazy filter, so such a link
 * never creates the filter or reads its INI.
 */
#include "policy/monitor_filter.h"

#include <algorithm>
#include <optional>

#include "base/ascii_case.h"
#include "base/utf16.h"
#include "policy/ini_access.h"
#include "policy/monitor_config.h"
#include "policy/wildcard_match.h"

namespace zq {
namespace {

constexpr char16_t kTraditionalSchemes[] = u"HTTP://FTP://QUORREL://MMS://MMST://RTSP://RTSPU://ZQAPP://";

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// "*.a.com||*.b.org" -> {"a.com", "b.org"}: runs of characters other than
// "|", each without its first two characters, empty ones dropped.
std::vector<std::u16string> SiteTokens(std::u16string_view text) {
  std::vector<std::u16string> tokens;
  size_t at = 0;
  while (at < text.size()) {
    // std::min turns npos into the end of the text for the last run.
    const size_t end = std::min(text.find(u'|', at), text.size());
    // Runs of two characters or fewer are dropped, so the empty runs between "||" vanish;
    // "xxnoprefix.example" becomes "noprefix.example".
    if (end - at > 2) tokens.emplace_back(text.substr(at + 2, end - at - 2));
    at = end + 1;
  }
  return tokens;
}

// From the "." that starts the file extension to the end; empty when there
// is none. That is the last "." with no space and no backslash after it.
std::u16string_view FindExtension(std::u16string_view path) {
  size_t dot = std::u16string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == u'\\' || path[i] == u' ') dot = std::u16string_view::npos;
    if (path[i] == u'.') dot = i;
  }
  return dot == std::u16string_view::npos ? std::u16string_view() : path.substr(dot);
}

// How many indexed keys ("<prefix><i>", i written without leading zeros)
// can be present: one more than the highest index the section holds. Keys
// past it are missing, and a missing pattern matches nothing a present one
// does not, so a count beyond it loads nothing more.
int32_t IndexedKeyLimit(const std::vector<std::string>& names, std::initializer_list<std::string_view> prefixes) {
  int64_t limit = 0;
  for (const std::string& name : names) {
    for (const std::string_view prefix : prefixes) {
      // The names come back lowered, so the prefixes are written in lower case.
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string digits = name.substr(prefix.size());
      // Ten digits at most keep stoll within int64; leading zeros are skipped because IndexedKey
      // never writes them.
      if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0') ||
          digits.find_first_not_of("0123456789") != std::string::npos) {
        continue;
      }
      limit = std::max<int64_t>(limit, std::stoll(digits) + 1);
    }
  }
  // "urlpattern100000" gives a limit of 100001; larger limits are capped at INT32_MAX.
  return static_cast<int32_t>(std::min<int64_t>(limit, INT32_MAX));
}

std::u16string IndexedKey(std::u16string_view prefix, int32_t index) {
  return std::u16string(prefix) + Utf8ToWide(std::to_string(index));
}

}  // namespace

bool IsDynamicLink(std::u16string_view link) {
  // "?" has no case: most links are settled before any lowering.
  return link.find(u'?') != std::u16string_view::npos && !Contains(LowerAscii(link), u"magnet:?");
}

CMonitorFilter::CMonitorFilter(MonitorConfig& config) : config_(config) { LoadFilterIni(); }

void CMonitorFilter::LoadFilterIni() {
  // The constructor is the only caller, so the file is read once per object.
  if (loaded_) return;
  // One look at the file: its keys are read from a single copy.
  IniFile file = IniFile::Snapshot(config_.platform(), config_.filter_ini_path());

  site_list_.clear();
  // The default is empty, so a missing site list is not written back.
  const std::u16string sites = ReadIniString(file, u"Monitor", u"FilterSitesForUI", u"");
  // The site names are lowered here, so IsFilteredSite ignores case on both sides.
  for (const std::u16string& token : SiteTokens(sites)) site_list_.push_back(LowerAscii(token));

  const std::vector<std::string> names = file.KeyNames(u"Monitor");
  download_patterns_.clear();
  const auto down_count = static_cast<int32_t>(ReadIniUInt(file, u"Monitor", u"DownPatternCount", 0));
  // The count caps the loop, and the limit stops it past the highest index present; a count of 3
  // with UrlPattern0..2 reads indices 0 to 2.
  const int32_t down_limit = std::min(down_count, IndexedKeyLimit(names, {"urlpattern", "refurlpattern"}));
  for (int32_t i = 0; i < down_limit; ++i) {
    // An index that has only a RefUrlPattern still yields a pair, with an empty link pattern.
    download_patterns_.emplace_back(ReadIniString(file, u"Monitor", IndexedKey(u"UrlPattern", i), u""),
                                    ReadIniString(file, u"Monitor", IndexedKey(u"RefUrlPattern", i), u""));
  }

  filter_patterns_.clear();
  const auto filter_count = static_cast<int32_t>(ReadIniUInt(file, u"Monitor", u"DownFilterPatternCount", 0));
  const int32_t filter_limit = std::min(filter_count, IndexedKeyLimit(names, {"urlfilterpattern"}));
  for (int32_t i = 0; i < filter_limit; ++i) {
    std::u16string pattern = ReadIniString(file, u"Monitor", IndexedKey(u"UrlFilterPattern", i), u"");
    // Missing or empty filter patterns are dropped, unlike download patterns.
    if (!pattern.empty()) filter_patterns_.push_back(std::move(pattern));
  }
  loaded_ = true;
}

bool CMonitorFilter::IsDownloadLink(std::u16string_view link, std::u16string_view referrer) {
  // The order matters: reading a missing key of "config.ini" writes its
  // default back.
  if (!IsMonitorOn()) return false;
  // This uses only the loaded patterns, so it reads and writes no file.
  const bool matches_download_pattern = MatchDownPattern(link, referrer);
  if (!IsMonitoredProtocol(link)) return false;
  if (!IsSiteAllowed(referrer)) return false;
  if (IsFilteredSite(referrer)) return false;
  // A link that matches a download pattern needs no listed extension.
  if (!matches_download_pattern && !IsMonitoredExtension(link)) return false;
  // A filter pattern rejects even a link that matched a download pattern.
  if (MatchFilterPattern(link)) return false;
  return true;
}

bool CMonitorFilter::IsMonitorOn() {
  IniFile config = config_.ConfigIni();
  // With ConfigWatch_Browser at 0, ShortcutMonitor is never read, so its default is not written.
  if (ReadIniUInt(config, u"Monitor", u"ConfigWatch_Browser", 1) == 0) return false;
  if (ReadIniUInt(config, u"Monitor", u"ShortcutMonitor", 1) == 0) return true;
  // Only a nonzero ShortcutMonitor lets a held Control key suspend monitoring.
  return !config_.platform().keys.IsControlKeyDown();
}

bool CMonitorFilter::IsMonitoredProtocol(std::u16string_view link) {
  const size_t colon = link.find(u':');
  if (colon == std::u16string_view::npos) return false;
  const std::u16string scheme = UpperAscii(link.substr(0, colon + 1));
  // "ed2k:" matches here; "  ZQAPP:" with leading spaces matches nothing and returns false.
  if (Contains(u"ED2K://", scheme)) return ReadConfigSwitch(config_, u"EMuleGenericSettings", u"EMuleWatchLink");
  if (Contains(u"MAGNET:?", scheme)) return ReadConfigSwitch(config_, u"MagnetGenericSettings", u"MagnetWatchLink");
  if (Contains(kTraditionalSchemes, scheme)) return ReadConfigSwitch(config_, u"Monitor", u"WatchTraditionLink");
  return false;
}

bool CMonitorFilter::IsMonitoredExtension(std::u16string_view link) {
  const size_t colon = link.find(u':');
  // With a colon, the head runs three characters past it to cover "://"; without one, it is just
  // the first two characters.
  const size_t head_length = colon == std::u16string_view::npos ? 2 : colon + 3;
  std::u16string head = LowerAscii(link.substr(0, head_length));
  // If the head is all spaces, npos makes erase clear it.
  head.erase(0, head.find_first_not_of(u' '));
  if (head == u"zqapp://") return true;

  // The list is read before the ed2k and magnet test, so "ExtendNames" is written back even for
  // those links.
  const std::u16string list = ReadExtensionList(config_);
  const std::u16string lowered = LowerAscii(link);
  if (Contains(lowered, u"ed2k://") || Contains(lowered, u"magnet:?")) return true;
  const std::u16string_view extension = FindExtension(lowered);
  // Only the link is lowered, so a stored ".ZIP;" never matches; "a.zip#part" gives ".zip#part;",
  // which is not listed.
  return !extension.empty() && Contains(list, std::u16string(extension) + u";");
}

bool CMonitorFilter::IsSiteAllowed(std::u16string_view referrer) {
  for (const std::u16string& token : SiteTokens(ReadConfigSiteList(config_))) {
    // Tokens are compared without lowering, so "webmail.example" misses "WEBMAIL.example".
    if (Contains(referrer, token)) return false;
  }
  return true;
}

bool CMonitorFilter::IsFilteredSite(std::u16string_view referrer) const {
  if (site_list_.empty()) return false;
  const std::u16string lowered = LowerAscii(referrer);
  return std::any_of(site_list_.begin(), site_list_.end(),
                     [&](const std::u16string& site) { return Contains(lowered, site); });
}

bool CMonitorFilter::MatchDownPattern(std::u16string_view link, std::u16string_view referrer) const {
  for (const auto& [link_pattern, referrer_pattern] : download_patterns_) {
    if (WildcardMatch(link, link_pattern) &&
        (referrer_pattern.empty() || WildcardMatch(referrer, referrer_pattern))) {
      return true;
    }
  }
  return false;
}

bool CMonitorFilter::MatchFilterPattern(std::u16string_view link) const {
  return std::any_of(filter_patterns_.begin(), filter_patterns_.end(),
                     [&](const std::u16string& pattern) { return WildcardMatch(link, pattern); });
}

bool IsDownloadURL(Lazy<CMonitorFilter>& filter, const std::string& link, const std::string&,
                   const std::string& referrer) {
  const std::u16string wide_link = Utf8ToWide(link);
  // A query link is rejected before filter.Get(), so the filter is not made and its INI is not
  // read.
  if (IsDynamicLink(wide_link)) return false;
  return filter.Get().IsDownloadLink(wide_link, Utf8ToWide(referrer));
}

bool IsMoniterURL(Lazy<CMonitorFilter>& filter, const std::string&, const std::string&) {
  // Neither argument is used; the call still makes the filter if it does not exist yet.
  return filter.Get().IsMonitorOn();
}

}  // namespace zq
