// The launch-source statistic's request URL.
#ifndef ZQ_REPORT_STAT_URL_H_
#define ZQ_REPORT_STAT_URL_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zq {

// Formatted URLs are cut, never refused, at this many UTF-16 units: 1,024
// less one for a terminator.
constexpr size_t kMaxFormattedUrlUnits = 1023;

// From the last "." of `name` to its end; empty without a ".".
std::u16string LaunchSourceExtension(std::u16string_view name);

// "http://<statistics host>:8080/?aid=1021&id=869&val1=..&val2=..&val3=..&val4=..",
// cut to kMaxFormattedUrlUnits.
std::u16string BuildLaunchSourceUrl(int32_t launch_source, std::u16string_view extension,
                                    std::u16string_view manager_version, std::u16string_view peer_id);

// Byte by byte: ASCII letters, digits and "~!@#$&*()_+=-';/.,?:" stay; every
// other byte becomes "%" and two upper-case hex digits.
std::string EscapeStatUrl(std::string_view url);

}  // namespace zq

#endif  // ZQ_REPORT_STAT_URL_H_
