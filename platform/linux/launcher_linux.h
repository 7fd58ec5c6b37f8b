#ifndef ZQ_PLATFORM_LINUX_LAUNCHER_LINUX_H_
#define ZQ_PLATFORM_LINUX_LAUNCHER_LINUX_H_

#include "platform/launcher.h"

namespace zq {

class LinuxLauncher : public Launcher {
 public:
  Status Start(const std::string& program, const std::vector<std::string>& arguments) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_LAUNCHER_LINUX_H_
