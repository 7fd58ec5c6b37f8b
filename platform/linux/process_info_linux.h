#ifndef ZQ_PLATFORM_LINUX_PROCESS_INFO_LINUX_H_
#define ZQ_PLATFORM_LINUX_PROCESS_INFO_LINUX_H_

#include "platform/process_info.h"

namespace zq {

// Reads /proc/<pid>/stat for the parent, and the /proc/<pid>/exe link, else
// /proc/<pid>/comm, for the image name.
class LinuxProcessInfo : public ProcessInfo {
 public:
  uint32_t CurrentProcessId() override;
  std::optional<std::string> ExecutablePath() override;
  std::optional<uint32_t> ParentProcessId(uint32_t pid) override;
  std::optional<std::string> ImageName(uint32_t pid) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_PROCESS_INFO_LINUX_H_
