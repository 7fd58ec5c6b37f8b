// Starts programs that outlive nothing of the host: a browser, say.
#ifndef ZQ_PLATFORM_LAUNCHER_H_
#define ZQ_PLATFORM_LAUNCHER_H_

#include <string>
#include <vector>

#include "base/status.h"

namespace zq {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts `program` (looked up on $PATH when it has no "/") with
  // `arguments`. The process gets /dev/null for stdin and stdout and none of
  // the host's other descriptors, and is never waited for. Ok when the
  // process was started.
  virtual Status Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LAUNCHER_H_
