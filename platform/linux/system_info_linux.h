#ifndef ZQ_PLATFORM_LINUX_SYSTEM_INFO_LINUX_H_
#define ZQ_PLATFORM_LINUX_SYSTEM_INFO_LINUX_H_

#include "platform/system_info.h"

namespace zq {

// The release is the kernel's, from uname(2); file versions from the version note of
// ELF files (platform/linux/elf_version_note.h).
class LinuxSystemInfo : public SystemInfo {
 public:
  std::optional<std::string> OsRelease() override;
  std::optional<FileVersion> ReadFileVersion(const std::string& path) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_SYSTEM_INFO_LINUX_H_
