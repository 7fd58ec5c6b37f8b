#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/linux/errno_status.h"
#include "platform/linux/files_linux.h"
#include "platform/linux/unique_fd.h"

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

// Holds the exclusive lock of a folder. Every writer of this host locks the
// folder of the file it writes, so the lock stays valid across the rename
// that replaces the file itself. A lock held longer than `wait` fails the
// write instead of hanging the host. Where the file system has no such
// locks (some network mounts), writes go on unguarded but still atomic.
class FolderLock {
 public:
  FolderLock(const std::string& folder, std::chrono::milliseconds wait)
      : dir_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!dir_.valid()) {
      status_ = ErrnoStatus(errno, "open folder", folder);
      return;
    }
    for (std::chrono::milliseconds waited{0};; waited += kRetry) {
      if (flock(dir_.get(), LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) break;  // not supported here: go on unguarded
      if (waited >= wait) {
        status_ = Status::Failed("lock " + folder + ": still held by another after " +
                                 std::to_string(waited.count()) + " ms");
        return;
      }
      std::this_thread::sleep_for(kRetry);
    }
  }
  // Ok while the lock is held, or where locks are not supported; released
  // when the descriptor closes.
  const Status& status() const { return status_; }

 private:
  static constexpr std::chrono::milliseconds kRetry{5};

  UniqueFd dir_;
  Status status_;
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

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrnoStatus(errno, "write", path);
    if (n == 0) return Status::Failed("write " + path + ": nothing written");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Status::Ok();
}

// Fills `content` with the file's bytes, or with nullopt when it is missing
// (which is no failure), and `opened`, when given, with the status of what
// was read.
Status ReadWhole(const std::string& path, std::optional<std::string>& content, struct stat* opened = nullptr) {
  content.reset();
  if (path.empty()) return Status::Failed("read: no file named");
  // Non-blocking, so that a FIFO in the file's place cannot stall the host.
  UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return errno == ENOENT ? Status::Ok() : ErrnoStatus(errno, "open", path);
  struct stat info;
  if (fstat(file.get(), &info) != 0) return ErrnoStatus(errno, "stat", path);
  if (!S_ISREG(info.st_mode)) return Status::Failed("read " + path + ": not a regular file");
  if (opened != nullptr) *opened = info;
  std::string bytes;
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = read(file.get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrnoStatus(errno, "read", path);
    if (n == 0) break;
    bytes.append(block, static_cast<size_t>(n));
  }
  content = std::move(bytes);
  return Status::Ok();
}

// Writes `content` to a fresh file beside `path` and renames it over `path`.
// The new file keeps the permissions of the one it replaces.
Status ReplaceAtomically(const std::string& path, const std::string& content) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(path);
  std::string temp;
  UniqueFd file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    temp = folder + "/." + BaseNameOf(path) + "." + std::to_string(getpid()) + "." +
           std::to_string(counter++) + ".tmp";
    file.reset(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.valid() && errno != EEXIST) return ErrnoStatus(errno, "create", temp);
  }
  if (!file.valid()) return Status::Failed("create " + temp + ": every temporary name is taken");
  Status status;
  struct stat old;
  if (stat(path.c_str(), &old) == 0 && fchmod(file.get(), old.st_mode & 07777) != 0) {
    status = ErrnoStatus(errno, "chmod", temp);
  }
  if (status.ok()) status = WriteAll(file.get(), content, temp);
  if (status.ok() && fsync(file.get()) != 0) status = ErrnoStatus(errno, "sync", temp);
  if (status.ok() && rename(temp.c_str(), path.c_str()) != 0) status = ErrnoStatus(errno, "rename", temp);
  if (!status.ok()) unlink(temp.c_str());
  return status;
}

int64_t Nanoseconds(const struct timespec& time) { return int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; }

FileStamp StampOf(const struct stat& info) {
  return FileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                   static_cast<uint64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

// A file changed this recently may change again within the same time stamp:
// the kernel stamps changes from a clock that advances in ticks of a few
// milliseconds, and some file systems keep whole seconds or two.
constexpr int64_t kUnsettledNs = 2'000'000'000;

}  // namespace

std::optional<FileStamp> LinuxFiles::Stamp(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return StampOf(info);
}

std::optional<std::string> LinuxFiles::ReadStampedFile(const std::string& path, std::optional<FileStamp>& stamp) {
  stamp.reset();
  // Taken before the file is opened: a change made after this moment gets a
  // later change time than one that settled before it.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  std::optional<std::string> content;
  struct stat opened;
  if (!ReadWhole(path, content, &opened).ok() || !content) return std::nullopt;
  if (Nanoseconds(opened.st_ctim) < Nanoseconds(now) - kUnsettledNs) stamp = StampOf(opened);
  return content;
}

std::optional<std::string> LinuxFiles::ReadFile(const std::string& path) {
  std::optional<std::string> content;
  if (!ReadWhole(path, content).ok()) return std::nullopt;
  return content;
}

Status LinuxFiles::AppendToFile(const std::string& path, std::string_view text) {
  if (path.empty()) return Status::Failed("append: no file named");
  const std::string target = ResolvedPath(path);
  const FolderLock lock(FolderOf(target), lock_wait_);
  if (!lock.status().ok()) return lock.status();
  UniqueFd file(open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666));
  if (!file.valid()) return ErrnoStatus(errno, "open", target);
  struct stat info;
  if (fstat(file.get(), &info) != 0) return ErrnoStatus(errno, "stat", target);
  if (!S_ISREG(info.st_mode)) return Status::Failed("append " + target + ": not a regular file");
  return WriteAll(file.get(), text, target);
}

Status LinuxFiles::UpdateFile(const std::string& path, const Update& update) {
  if (path.empty()) return Status::Failed("update: no file named");
  const std::string target = ResolvedPath(path);
  const FolderLock lock(FolderOf(target), lock_wait_);
  if (!lock.status().ok()) return lock.status();
  std::optional<std::string> current;
  if (Status read = ReadWhole(target, current); !read.ok()) return read;
  // A file made read-only stays as it is, though its folder is writable.
  if (current && access(target.c_str(), W_OK) != 0) return ErrnoStatus(errno, "write", target);
  const std::optional<std::string> next = update(current);
  if (!next) return Status::Failed("update " + target + ": declined, file left as it is");
  // Content that is already there costs no rewrite: start-up saves the
  // peer record, unchanged, in every host process.
  if (current == next) return Status::Ok();
  return ReplaceAtomically(target, *next);
}

}  // namespace zq
