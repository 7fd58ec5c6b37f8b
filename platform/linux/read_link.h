#ifndef ZQ_PLATFORM_LINUX_READ_LINK_H_
#define ZQ_PLATFORM_LINUX_READ_LINK_H_

#include <optional>
#include <string>

namespace zq {

// The target text of a symbolic link, however long, up to 64 KiB; nullopt
// when `path` is not a link or cannot be read.
std::optional<std::string> ReadLink(const std::string& path);

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_READ_LINK_H_
