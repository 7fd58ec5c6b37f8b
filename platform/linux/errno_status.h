// Failed Status values from the system's error numbers.
#ifndef ZQ_PLATFORM_LINUX_ERRNO_STATUS_H_
#define ZQ_PLATFORM_LINUX_ERRNO_STATUS_H_

#include <string>
#include <string_view>
#include <system_error>

#include "base/status.h"

namespace zq {

// "`step` `object`: the system's text for `error`", such as
// "open /a/b: Permission denied". Pass errno (or a code a call returned, as
// posix_spawn does) before anything else can change it. Thread-safe.
inline Status ErrnoStatus(int error, std::string_view step, std::string_view object = {}) {
  std::string message(step);
  if (!object.empty()) message.append(" ").append(object);
  return Status::Failed(message + ": " + std::generic_category().message(error));
}

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_ERRNO_STATUS_H_
