// Starts a browser on a URL for the user. The process started gets the null
// device for its standard input and output and none of the host's other
// handles, and is never waited for: it may outlive the host. Thread-safe.
#ifndef ZQ_PLATFORM_LAUNCHER_H_
#define ZQ_PLATFORM_LAUNCHER_H_

#include <string>

#include "base/status.h"

namespace zq {

class Launcher {
 public:
  virtual ~Launcher() = default;

  // Hands `url` to the desktop's handler for URLs. Ok when the handler was
  // started, whatever it then makes of the URL.
  virtual Status OpenWithDesktopHandler(const std::string& url) = 0;

  // Starts the machine's fallback browser with `url` as its argument. Ok
  // when the browser was started.
  virtual Status StartFallbackBrowser(const std::string& url) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LAUNCHER_H_
