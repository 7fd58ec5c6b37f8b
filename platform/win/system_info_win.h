#ifndef ZQ_PLATFORM_WIN_SYSTEM_INFO_WIN_H_
#define ZQ_PLATFORM_WIN_SYSTEM_INFO_WIN_H_

#include "platform/system_info.h"

namespace zq {

// The OS version from RtlGetVersion, resolved at run time from ntdll.dll
// (GetVersionEx lies to programs without a compatibility manifest), and
// version resources read with the version API.
class WinSystemInfo : public SystemInfo {
 public:
  // "major.minor.build".
  std::optional<std::string> OsRelease() override;
  // The fixed file information of the file's version resource.
  std::optional<FileVersion> ReadFileVersion(const std::string& path) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_SYSTEM_INFO_WIN_H_
