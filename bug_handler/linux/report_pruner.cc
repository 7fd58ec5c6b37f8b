#include "bug_handler/linux/report_pruner.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "bug_handler/report_name.h"

namespace zq {
namespace {

// The kernel's record of getdents64; glibc's readdir may allocate.
struct KernelDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

bool IsOurReport(int folder_fd, const char* name, const char* prefix) {
  if (!IsReportName(name, prefix)) return false;
  struct stat info;
  return fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
         info.st_uid == geteuid();
}

// Counts our reports and copies the oldest name into `oldest`. -1 when the
// folder cannot be read.
long CountReports(int folder_fd, const char* prefix, char (&oldest)[NAME_MAX + 1]) {
  if (lseek(folder_fd, 0, SEEK_SET) != 0) return -1;
  alignas(8) static char entries[4096];
  long count = 0;
  oldest[0] = '\0';
  for (;;) {
    const long got = syscall(SYS_getdents64, folder_fd, entries, sizeof entries);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) return count;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const KernelDirent64*>(entries + at);
      at += entry->d_reclen;
      if (!IsOurReport(folder_fd, entry->d_name, prefix)) continue;
      ++count;
      if (oldest[0] == '\0' || strcmp(entry->d_name, oldest) < 0) {
        strncpy(oldest, entry->d_name, NAME_MAX);
        oldest[NAME_MAX] = '\0';
      }
    }
  }
}

}  // namespace

void PruneReports(int folder_fd, const char* prefix, size_t keep) {
  static char oldest[NAME_MAX + 1];
  // Bounded in case another process keeps adding reports as fast.
  for (int round = 0; round < 1000; ++round) {
    const long count = CountReports(folder_fd, prefix, oldest);
    if (count < 0 || static_cast<size_t>(count) <= keep) return;
    // Another process may have deleted it first; the next count tells.
    if (unlinkat(folder_fd, oldest, 0) != 0 && errno != ENOENT) return;
  }
}

}  // namespace zq
