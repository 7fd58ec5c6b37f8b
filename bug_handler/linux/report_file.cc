#include "bug_handler/linux/report_file.h"

#include <fcntl.h>

#include <cerrno>

#include "bug_handler/report_name.h"

namespace zq {

int CreateReportFile(int folder_fd, const char* prefix, const CivilTime& time, uint64_t pid, FixedText& name) {
  // A name of this second and pid is taken only when another process of the
  // same pid crashed in the same second (pids wrap around): add a number.
  for (unsigned attempt = 0; attempt <= kMaxReportNameNumber; ++attempt) {
    if (!FormatReportName(name, prefix, time, pid, attempt)) return -1;
    const int fd = openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace zq
