/*
 * Builds the launch-source statistic URL from its parts and percent-escapes a UTF-8 URL byte by
 * byte. The reporter's worker applies the escaping when it sends, after the URL has already been
 * built and cut.
 */
#include "report/stat_url.h"

#include "base/utf16.h"

namespace zq {
namespace {

constexpr char16_t kStatisticsHost[] = u"stat.quorrel.example";
constexpr std::string_view kUnescaped = "~!@#$&*()_+=-';/.,?:";

bool StaysAsIs(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         kUnescaped.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::u16string LaunchSourceExtension(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  // The substring starts at the dot, so the dot is kept: "a.tar.gz" gives ".gz", and ".hidden"
  // gives the whole name.
  return dot == std::u16string_view::npos ? u"" : std::u16string(name.substr(dot));
}

std::u16string BuildLaunchSourceUrl(int32_t launch_source, std::u16string_view extension,
                                    std::u16string_view manager_version, std::u16string_view peer_id) {
  std::u16string url = std::u16string(u"http://") + kStatisticsHost + u":8080/?aid=1021&id=869&val1=" +
                       Utf8ToWide(std::to_string(launch_source)) + u"&val2=" + std::u16string(extension) +
                       u"&val3=" + std::u16string(manager_version) + u"&val4=" + std::u16string(peer_id);
  // Only the tail is cut, so an oversized version pushes out val4 first and then the end of the
  // version itself.
  if (url.size() > kMaxFormattedUrlUnits) url.resize(kMaxFormattedUrlUnits);
  return url;
}

std::string EscapeStatUrl(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (StaysAsIs(byte)) {
      escaped.push_back(c);
    } else {
      escaped.push_back('%');
      // High nibble first, then low: byte 0xC3 becomes "%C3".
      escaped.push_back(kHex[byte >> 4]);
      escaped.push_back(kHex[byte & 0x0F]);
    }
  }
  return escaped;
}

}  // namespace zq
