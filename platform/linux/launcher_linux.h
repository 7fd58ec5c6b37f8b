#ifndef ZQ_PLATFORM_LINUX_LAUNCHER_LINUX_H_
#define ZQ_PLATFORM_LINUX_LAUNCHER_LINUX_H_

#include "platform/known_folders.h"
#include "platform/launcher.h"

namespace zq {

// The desktop's handler is `xdg-open`, found on $PATH; the fallback browser
// is usr/bin/x-www-browser under the machine-wide prefix $QUORREL_SYSROOT.
class LinuxLauncher : public Launcher {
 public:
  explicit LinuxLauncher(KnownFolders& folders) : folders_(folders) {}
  Status OpenWithDesktopHandler(const std::string& url) override;
  Status StartFallbackBrowser(const std::string& url) override;

 private:
  KnownFolders& folders_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_LAUNCHER_LINUX_H_
