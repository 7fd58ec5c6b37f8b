#ifndef ZQ_PLATFORM_WIN_PROCESS_INFO_WIN_H_
#define ZQ_PLATFORM_WIN_PROCESS_INFO_WIN_H_

#include "platform/process_info.h"

namespace zq {

// The parent and image name of a process from a Toolhelp process snapshot,
// taken afresh at every call.
class WinProcessInfo : public ProcessInfo {
 public:
  uint32_t CurrentProcessId() override;
  std::optional<std::string> ExecutablePath() override;
  std::optional<uint32_t> ParentProcessId(uint32_t pid) override;
  std::optional<std::string> ImageName(uint32_t pid) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_PROCESS_INFO_WIN_H_
