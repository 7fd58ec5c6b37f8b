#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/errno_status.h"
#include "platform/linux/files_linux.h"
#include "platform/linux/read_link.h"
#include "platform/linux/unique_fd.h"

namespace zq {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

constexpr char kTempEnd[] = ".tmp";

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

// Takes a run of digits and the dot before it off the end of `name`.
bool TakeNumberFromEnd(std::string_view& name) {
  const size_t dot = name.find_last_not_of("0123456789");
  if (dot == std::string_view::npos || dot + 1 == name.size() || name[dot] != '.') return false;
  name.remove_suffix(name.size() - dot);
  return true;
}

// The names TempName gives: "." + the file's name + "." + pid + "." +
// counter + ".tmp".
bool IsTemporaryName(std::string_view name) {
  const std::string_view end = kTempEnd;
  if (name.size() <= end.size() || name.substr(name.size() - end.size()) != end) return false;
  name.remove_suffix(end.size());
  return TakeNumberFromEnd(name) && TakeNumberFromEnd(name) && name.size() > 1 && name.front() == '.';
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
      if (flock(dir_.get(), LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        break;
      }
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
  // True only when this process holds the lock.
  bool held() const { return held_; }
  // The folder, open for the *at calls of the rewrite.
  int folder() const { return dir_.get(); }

 private:
  static constexpr std::chrono::milliseconds kRetry{5};

  UniqueFd dir_;
  Status status_;
  bool held_ = false;
};

// The file a path names. Links of this user or of root are followed, one at
// a time, so that a rewrite replaces the file and keeps the link; a link of
// anybody else, planted in a shared folder, must neither steer a write into
// another file nor hand out the content of one, so the path then names no
// usable file. `found`, when given, gets the status of the file resolved
// to, with no type when there is none.
Status ResolvedPath(const std::string& path, std::string& target, struct stat* found = nullptr) {
  target = path;
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat info;
    if (lstat(target.c_str(), &info) != 0) info.st_mode = 0;
    if (!S_ISLNK(info.st_mode)) {
      if (found != nullptr) *found = info;
      return Status::Ok();
    }
    if (info.st_uid != geteuid() && info.st_uid != 0) {
      return Status::Failed("follow " + target + ": a link of another user");
    }
    const std::optional<std::string> next = ReadLink(target);
    if (!next) return ErrnoStatus(errno, "read link", target);
    target = next->front() == '/' ? *next : FolderOf(target) + "/" + *next;
  }
  return ErrnoStatus(ELOOP, "follow", path);
}

Status WriteAll(FileCalls& calls, int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = calls.Write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrnoStatus(errno, "write", path);
    if (n == 0) return Status::Failed("write " + path + ": nothing written");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Status::Ok();
}

// Fills `content` with the bytes of the resolved `path`, or with nullopt
// when it is missing (which is no failure), and `opened`, when given, with
// the status of what was read.
Status ReadWhole(FileCalls& calls, const std::string& path, std::optional<std::string>& content,
                 struct stat* opened = nullptr) {
  content.reset();
  // Non-blocking, so that a FIFO in the file's place cannot stall the host;
  // no link, so that one swapped in after the path was resolved is refused.
  UniqueFd file(calls.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0));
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

// Every writer makes its temporary files only while it holds the folder's
// lock, so one found by the holder was left by a writer that died.
void RemoveStaleTemporaries(const FolderLock& lock) {
  if (!lock.held()) return;
  // A descriptor of its own for the listing: closing it keeps the lock.
  const int own = openat(lock.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return;
  DIR* listing = fdopendir(own);
  if (listing == nullptr) {
    close(own);
    return;
  }
  while (const dirent* entry = readdir(listing)) {
    if (IsTemporaryName(entry->d_name)) unlinkat(lock.folder(), entry->d_name, 0);
  }
  closedir(listing);
}

std::string TempName(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  return "." + name + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + kTempEnd;
}

// The next content of a file while it is written: unnamed where the file
// system allows it, so that a writer killed before the rename leaves
// nothing behind; else under a temporary name.
struct TempFile {
  UniqueFd fd;
  std::string name;  // empty while unnamed
};

Status CreateTemp(FileCalls& calls, int folder, const std::string& name, bool unnamed, TempFile& temp) {
  temp.name.clear();
  if (unnamed) {
    temp.fd.reset(calls.OpenAt(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (temp.fd.valid()) return Status::Ok();
  }
  // Exclusive, so that neither a link nor a file planted under the next
  // name is followed or written into; and the name is the new file's only
  // once it is made, so that a failure removes nothing planted.
  std::string candidate;
  for (int attempt = 0; attempt < 100; ++attempt) {
    candidate = TempName(name);
    temp.fd.reset(calls.OpenAt(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (temp.fd.valid()) {
      temp.name = candidate;
      return Status::Ok();
    }
    if (errno != EEXIST) return ErrnoStatus(errno, "create", candidate);
  }
  return Status::Failed("create " + candidate + ": every temporary name is taken");
}

// Gives an unnamed file the temporary name that the rename then replaces.
// Fails where /proc is not mounted.
Status NameTemp(FileCalls& calls, int folder, const std::string& name, TempFile& temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(temp.fd.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TempName(name);
    if (calls.LinkAt(AT_FDCWD, self.c_str(), folder, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp.name = candidate;
      return Status::Ok();
    }
    if (errno != EEXIST) break;
  }
  return ErrnoStatus(errno, "link", self);
}

// The permissions the new file gets; nullopt to leave those it was made
// with, which the umask decides.
std::optional<mode_t> ModeOf(int folder, const std::string& name, Readers readers) {
  if (readers == Readers::kEveryone) return 0644;
  struct stat old;
  if (fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) return old.st_mode & 07777;
  return std::nullopt;
}

// Writes `content` durably into the temporary file, with the permissions it
// is to have under its name.
Status FillTemp(FileCalls& calls, int fd, std::optional<mode_t> mode, const std::string& content,
                const std::string& path) {
  if (mode && calls.ChangeMode(fd, *mode) != 0) return ErrnoStatus(errno, "chmod", path);
  if (Status status = WriteAll(calls, fd, content, path); !status.ok()) return status;
  if (calls.Sync(fd) != 0) return ErrnoStatus(errno, "sync", path);
  return Status::Ok();
}

// Writes `content` to a new file in the locked folder and renames it over
// `path`. On failure nothing is left of the new file.
Status ReplaceAtomically(FileCalls& calls, const FolderLock& lock, const std::string& path, const std::string& content,
                         Readers readers) {
  const int folder = lock.folder();
  const std::string name = BaseNameOf(path);
  const std::optional<mode_t> mode = ModeOf(folder, name, readers);
  TempFile temp;
  Status status = CreateTemp(calls, folder, name, /*unnamed=*/true, temp);
  if (status.ok()) status = FillTemp(calls, temp.fd.get(), mode, content, path);
  if (status.ok() && temp.name.empty() && !NameTemp(calls, folder, name, temp).ok()) {
    status = CreateTemp(calls, folder, name, /*unnamed=*/false, temp);
    if (status.ok()) status = FillTemp(calls, temp.fd.get(), mode, content, path);
  }
  if (status.ok() && calls.RenameAt(folder, temp.name.c_str(), folder, name.c_str()) != 0) {
    status = ErrnoStatus(errno, "rename", temp.name);
  }
  if (!status.ok()) {
    if (!temp.name.empty()) unlinkat(folder, temp.name.c_str(), 0);
    return status;
  }
  // The rename lives in the folder: until the folder is synced, a power loss
  // may bring back the old file, or leave none.
  if (calls.Sync(folder) != 0 && errno != EINVAL) return ErrnoStatus(errno, "sync folder", FolderOf(path));
  return Status::Ok();
}

EntryKind KindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(info.st_mode)) return EntryKind::kFolder;
  if (S_ISLNK(info.st_mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

int64_t Nanoseconds(const struct timespec& time) { return int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; }

FileStamp StampOf(const struct stat& info) {
  return FileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                   static_cast<uint64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

}  // namespace

int FileCalls::OpenAt(int folder, const char* name, int flags, mode_t mode) {
  return openat(folder, name, flags, mode);
}
ssize_t FileCalls::Write(int fd, const void* bytes, size_t size) { return write(fd, bytes, size); }
int FileCalls::ChangeMode(int fd, mode_t mode) { return fchmod(fd, mode); }
int FileCalls::Sync(int fd) { return fsync(fd); }
int FileCalls::LinkAt(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  return linkat(from_folder, from, to_folder, to, flags);
}
int FileCalls::RenameAt(int from_folder, const char* from, int to_folder, const char* to) {
  return renameat(from_folder, from, to_folder, to);
}

FileCalls& FileCalls::System() {
  static FileCalls system;
  return system;
}

std::optional<FileStamp> LinuxFiles::Stamp(const std::string& path) {
  std::string target;
  struct stat info;
  // One look at the file: the last step of resolving the path is its status.
  if (path.empty() || !ResolvedPath(path, target, &info).ok() || !S_ISREG(info.st_mode)) return std::nullopt;
  return StampOf(info);
}

std::optional<std::string> LinuxFiles::ReadStampedFile(const std::string& path, std::optional<FileStamp>& stamp) {
  stamp.reset();
  std::string target;
  std::optional<std::string> content;
  struct stat opened;
  if (path.empty() || !ResolvedPath(path, target).ok() || !ReadWhole(calls_, target, content, &opened).ok() ||
      !content) {
    return std::nullopt;
  }
  stamp = StampOf(opened);
  return content;
}

int64_t LinuxFiles::StampTimeNow() {
  // The coarse clock is the one the kernel dates changes with.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return Nanoseconds(now);
}

std::optional<std::string> LinuxFiles::ReadFile(const std::string& path) {
  std::string target;
  std::optional<std::string> content;
  if (path.empty() || !ResolvedPath(path, target).ok() || !ReadWhole(calls_, target, content).ok()) return std::nullopt;
  return content;
}

Status LinuxFiles::UpdateFile(const std::string& path, const Update& update, Readers readers) {
  if (path.empty()) return Status::Failed("update: no file named");
  std::string target;
  if (Status resolved = ResolvedPath(path, target); !resolved.ok()) return resolved;
  const FolderLock lock(FolderOf(target), lock_wait_);
  if (!lock.status().ok()) return lock.status();
  RemoveStaleTemporaries(lock);
  std::optional<std::string> current;
  struct stat opened {};
  if (Status read = ReadWhole(calls_, target, current, &opened); !read.ok()) return read;
  // A file made read-only stays as it is, though its folder is writable.
  if (current && access(target.c_str(), W_OK) != 0) return ErrnoStatus(errno, "write", target);
  const std::optional<std::string> next = update(current);
  if (!next) return Status::Failed("update " + target + ": declined, file left as it is");
  // Content that is already there costs no rewrite: start-up saves the
  // peer record, unchanged, in every host process.
  const bool readers_right = readers == Readers::kDefault || (opened.st_mode & 07777) == 0644;
  if (current == next && readers_right) return Status::Ok();
  return ReplaceAtomically(calls_, lock, target, *next, readers);
}

EntryKind LinuxFiles::Kind(const std::string& path) {
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) != 0) return EntryKind::kNone;
  return KindOf(info);
}

Status LinuxFiles::ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  entries.clear();
  if (path.empty()) return Status::Failed("list: no folder named");
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return errno == ENOENT ? Status::Ok() : ErrnoStatus(errno, "read", path);
  Status status;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) status = ErrnoStatus(errno, "read", path);
      break;
    }
    const std::string_view name = entry->d_name;
    struct stat info;
    // One that went since it was listed is left out.
    if (name == "." || name == ".." || fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    const EntryKind kind = KindOf(info);
    entries.push_back({std::string(name), kind, kind == EntryKind::kFile ? static_cast<uint64_t>(info.st_size) : 0});
  }
  closedir(listing);
  if (!status.ok()) entries.clear();
  return status;
}

Status LinuxFiles::RemoveFile(const std::string& path) {
  if (path.empty()) return Status::Failed("unlink: no file named");
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
  return ErrnoStatus(errno, "unlink", path);
}

}  // namespace zq
