#ifndef ZQ_PLATFORM_WIN_FILES_WIN_H_
#define ZQ_PLATFORM_WIN_FILES_WIN_H_

#include <chrono>
#include <string>

#include "platform/files.h"

namespace zq {

// The name of the lock of the folder `path` is in: a mutex named by a hash
// of the folder's full path, folded to lower case as the file system folds
// names. It is in the Global namespace, so that the writers of every logon
// session exclude each other (two users' hosts writing the machine-wide
// peer store).
std::wstring FolderLockName(const std::wstring& path);

// Locks with a named mutex per folder (FolderLockName), which every host
// process opens by the same name; replaces through a temporary file in the
// same folder and MoveFileExW. Thread-safe.
class WinFiles : public Files {
 public:
  // How long a write waits for a folder lock that another holds before it
  // fails: holders keep it for milliseconds.
  static constexpr std::chrono::milliseconds kDefaultLockWait{10000};

  explicit WinFiles(std::chrono::milliseconds lock_wait = kDefaultLockWait) : lock_wait_(lock_wait) {}

  std::optional<std::string> ReadFile(const std::string& path) override;
  using Files::UpdateFile;
  // The new file gets what its folder passes on, whatever `readers` says.
  Status UpdateFile(const std::string& path, const Update& update, Readers readers) override;
  // GetFileAttributesW (a reparse point is a link) and DeleteFileW.
  EntryKind Kind(const std::string& path) override;
  // FindFirstFileW; a reparse point is a link, as for Kind.
  Status ListFolder(const std::string& path, std::vector<FolderEntry>& entries) override;
  Status RemoveFile(const std::string& path) override;

 private:
  std::chrono::milliseconds lock_wait_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_FILES_WIN_H_
