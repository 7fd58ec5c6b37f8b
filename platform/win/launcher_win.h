#ifndef ZQ_PLATFORM_WIN_LAUNCHER_WIN_H_
#define ZQ_PLATFORM_WIN_LAUNCHER_WIN_H_

#include "platform/launcher.h"

namespace zq {

// ShellExecuteW "open" for the URL's registered handler; the fallback is
// Internet Explorer under Program Files, started with CreateProcessW. The
// started process inherits no handle of the host.
class WinLauncher : public Launcher {
 public:
  Status OpenWithDesktopHandler(const std::string& url) override;
  Status StartFallbackBrowser(const std::string& url) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_LAUNCHER_WIN_H_
