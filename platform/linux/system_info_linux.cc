/*
 * OsRelease returns the kernel release from uname. ReadFileVersion opens a path without blocking
 * and keeps it only if fstat shows a regular file. It then hands FindVersionNote a reader that
 * fetches byte ranges of that file and refuses any range past the size fstat gave.
 */
#include "platform/linux/system_info_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/elf_version_note.h"
#include "platform/linux/unique_fd.h"

namespace zq {

std::optional<std::string> LinuxSystemInfo::OsRelease() {
  utsname names;
  if (uname(&names) != 0) return std::nullopt;
  return std::string(names.release);
}

std::optional<FileVersion> LinuxSystemInfo::ReadFileVersion(const std::string& path) {
  // An empty path is refused before open is tried.
  if (path.empty()) return std::nullopt;
  // Non-blocking, so that a FIFO at the path cannot hold the host up; only
  // regular files are read.
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return std::nullopt;
  struct stat info;
  // The check is made on the opened descriptor, so it judges the same file that is later read;
  // directories, FIFOs and devices give nullopt.
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const auto file_size = static_cast<uint64_t>(info.st_size);
  const ReadAt read_at = [fd = file.get(), file_size](uint64_t offset, size_t size, std::string& out) {
    // The bound is written as size > file_size - offset so that offset + size cannot wrap. For
    // example, offset 10, size 5 and a file of 12 bytes gives 5 > 2, so the read is refused.
    if (offset > file_size || size > file_size - offset) return false;
    out.assign(size, '\0');
    size_t got = 0;
    while (got < size) {
      // pread leaves the file offset alone; the loop carries on after short reads.
      const ssize_t n = pread(fd, out.data() + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      // A zero read means the file ended before `size` bytes, because it is shorter than fstat
      // said.
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  };
  return FindVersionNote(read_at);
}

}  // namespace zq
