#ifndef ZQ_PLATFORM_LINUX_FILES_LINUX_H_
#define ZQ_PLATFORM_LINUX_FILES_LINUX_H_

#include <sys/types.h>

#include <chrono>

#include "platform/files.h"

namespace zq {

// The system calls with which LinuxFiles reads and replaces a file: the
// real ones unless a test puts in others, to see their order or to make one
// fail. Each returns what the call it is named after returns, -1 with errno
// set on failure. The real ones hold no state: thread-safe.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // openat(2); AT_FDCWD as `folder` opens a path.
  virtual int OpenAt(int folder, const char* name, int flags, mode_t mode);
  // write(2).
  virtual ssize_t Write(int fd, const void* bytes, size_t size);
  // fchmod(2).
  virtual int ChangeMode(int fd, mode_t mode);
  // fsync(2), of a file or of a folder.
  virtual int Sync(int fd);
  // linkat(2).
  virtual int LinkAt(int from_folder, const char* from, int to_folder, const char* to, int flags);
  // renameat(2).
  virtual int RenameAt(int from_folder, const char* from, int to_folder, const char* to);

  // The real calls.
  static FileCalls& System();
};

// Locks with flock(2) on the folder; replaces through a new file in the
// same folder (unnamed until it is complete, where the file system allows
// it) and rename(2), then syncs the folder. Temporary files that a killed
// writer left are removed by the next writer that holds the lock.
class LinuxFiles : public Files {
 public:
  // How long a write waits for a folder lock that someone else holds before
  // it fails. Holders keep the lock for milliseconds, so only a stuck or
  // hostile process makes a write wait that long.
  static constexpr std::chrono::milliseconds kDefaultLockWait{10000};

  // `calls`: other system calls, for tests only.
  explicit LinuxFiles(std::chrono::milliseconds lock_wait = kDefaultLockWait, FileCalls& calls = FileCalls::System())
      : lock_wait_(lock_wait), calls_(calls) {}

  using Files::UpdateFile;

  std::optional<std::string> ReadFile(const std::string& path) override;
  // Stamps from stat(2): the device and inode are the volume and file id,
  // the change time is st_ctim. A second change in the same tick of the
  // kernel's clock, or the same second of a coarse file system, can leave
  // every part of a stamp as it was.
  std::optional<FileStamp> Stamp(const std::string& path) override;
  std::optional<std::string> ReadStampedFile(const std::string& path, std::optional<FileStamp>& stamp) override;
  // CLOCK_REALTIME_COARSE, from which the kernel dates changes.
  int64_t StampTimeNow() override;
  // Readers::kEveryone: the new file is 0644 before it takes the name.
  Status UpdateFile(const std::string& path, const Update& update, Readers readers) override;
  // lstat(2) and unlink(2).
  EntryKind Kind(const std::string& path) override;
  // opendir(3), then lstat(2) of each entry.
  Status ListFolder(const std::string& path, std::vector<FolderEntry>& entries) override;
  Status RemoveFile(const std::string& path) override;

 private:
  std::chrono::milliseconds lock_wait_;
  FileCalls& calls_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_FILES_LINUX_H_
