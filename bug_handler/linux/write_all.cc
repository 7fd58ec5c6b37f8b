/*
 * Calls write() until every byte is out, resuming after short writes and EINTR.
 */
#include "bug_handler/linux/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace zq {

bool WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes fails here rather than looping forever.
    if (written <= 0) return false;
    text += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace zq
