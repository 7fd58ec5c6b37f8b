#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/linux/files_linux.h"

namespace zq {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Holds the exclusive lock of a folder. Every writer of this host locks the
// folder of the file it writes, so the lock stays valid across the rename
// that replaces the file itself. Holders keep it for milliseconds; a lock
// held far longer (by a stuck or hostile process) fails the write instead
// of hanging the host. Where the file system has no such locks (some
// network mounts), writes go on unguarded but still atomic.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : dir_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!dir_.valid()) return;
    for (int waited_ms = 0;; waited_ms += kRetryMs) {
      if (flock(dir_.get(), LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) break;  // not supported here: go on unguarded
      if (waited_ms >= kWaitMs) return;
      usleep(kRetryMs * 1000);
    }
    usable_ = true;
  }
  bool usable() const { return usable_; }  // released when the descriptor closes

 private:
  static constexpr int kWaitMs = 10000;
  static constexpr int kRetryMs = 5;

  Descriptor dir_;
  bool usable_ = false;
};

// The file a path names, through a symbolic link, so that a rewrite replaces
// the file and keeps the link. Only links of this user or of root are
// followed: one planted by somebody else in a shared folder must not steer
// a write into another file.
std::string ResolvedPath(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  if (info.st_uid != geteuid() && info.st_uid != 0) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  free(resolved);
  return target;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

enum class ReadOutcome { kRead, kMissing, kFailed };

ReadOutcome ReadWhole(const std::string& path, std::string& content) {
  if (path.empty()) return ReadOutcome::kFailed;
  // Non-blocking, so that a FIFO in the file's place cannot stall the host.
  Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return errno == ENOENT ? ReadOutcome::kMissing : ReadOutcome::kFailed;
  struct stat info;
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadOutcome::kFailed;
  content.clear();
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = read(file.get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadOutcome::kFailed;
    if (n == 0) return ReadOutcome::kRead;
    content.append(block, static_cast<size_t>(n));
  }
}

// Writes `content` to a fresh file beside `path` and renames it over `path`.
// The new file keeps the permissions of the one it replaces.
bool ReplaceAtomically(const std::string& path, const std::string& content) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(path);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "/." + BaseNameOf(path) + "." + std::to_string(getpid()) + "." +
           std::to_string(counter++) + ".tmp";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  Descriptor file(fd);
  if (!file.valid()) return false;
  struct stat old;
  bool written = stat(path.c_str(), &old) != 0 || fchmod(file.get(), old.st_mode & 07777) == 0;
  written = written && WriteAll(file.get(), content) && fsync(file.get()) == 0;
  if (!written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> LinuxFiles::ReadFile(const std::string& path) {
  std::string content;
  if (ReadWhole(path, content) != ReadOutcome::kRead) return std::nullopt;
  return content;
}

bool LinuxFiles::AppendToFile(const std::string& path, std::string_view text) {
  if (path.empty()) return false;
  const std::string target = ResolvedPath(path);
  FolderLock lock(FolderOf(target));
  if (!lock.usable()) return false;
  Descriptor file(open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666));
  struct stat info;
  return file.valid() && fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && WriteAll(file.get(), text);
}

bool LinuxFiles::UpdateFile(const std::string& path, const Update& update) {
  if (path.empty()) return false;
  const std::string target = ResolvedPath(path);
  FolderLock lock(FolderOf(target));
  if (!lock.usable()) return false;
  std::optional<std::string> current(std::in_place);
  switch (ReadWhole(target, *current)) {
    case ReadOutcome::kRead:
      // A file made read-only stays as it is, though its folder is writable.
      if (access(target.c_str(), W_OK) != 0) return false;
      break;
    case ReadOutcome::kMissing:
      current.reset();
      break;
    case ReadOutcome::kFailed:
      return false;
  }
  const std::optional<std::string> next = update(current);
  if (!next) return false;
  // Content that is already there costs no rewrite: start-up saves the
  // peer record, unchanged, in every host process.
  if (current == next) return true;
  return ReplaceAtomically(target, *next);
}

}  // namespace zq
