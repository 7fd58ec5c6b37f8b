/*
 * ReadLink reads the link into a buffer. If the reply fills the buffer exactly, the target may
 * have been cut, so the buffer doubles and it reads again.
 */
#include "platform/linux/read_link.h"

#include <unistd.h>

namespace zq {

std::optional<std::string> ReadLink(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    // Sizes go 256, 512, … 65536. A target that still fills 65536 bytes gives nullopt, so 65535
    // bytes is the longest returned.
    if (target.size() >= (1 << 16)) return std::nullopt;
    target.resize(target.size() * 2);
  }
}

}  // namespace zq
