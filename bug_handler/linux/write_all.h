// Writing a whole text to a descriptor from a signal handler.
#ifndef ZQ_BUG_HANDLER_LINUX_WRITE_ALL_H_
#define ZQ_BUG_HANDLER_LINUX_WRITE_ALL_H_

#include <cstddef>

#include "bug_handler/fixed_text.h"

namespace zq {

// Writes all of `text` to `fd`, going on after short writes and EINTR.
// False on any other failure. Async-signal-safe.
bool WriteAll(int fd, const char* text, size_t length);
inline bool WriteAll(int fd, const FixedText& text) { return WriteAll(fd, text.c_str(), text.size()); }

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_LINUX_WRITE_ALL_H_
