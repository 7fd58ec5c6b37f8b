#ifndef ZQ_PLATFORM_LINUX_FOLDER_MAKER_LINUX_H_
#define ZQ_PLATFORM_LINUX_FOLDER_MAKER_LINUX_H_

#include "platform/folder_maker.h"

namespace zq {

// mkdir(2) with the mode the user's umask leaves of 0755 (0755 itself for
// Readers::kEveryone, set with fchmod(2) at once); access(2) and
// lstat(2) for the questions. Others can change an entry that a user other
// than this one and root owns, or that everybody, or a group that is not
// this user's own, may write.
class LinuxFolderMaker : public FolderMaker {
 public:
  bool IsFolder(const std::string& path) override;
  using FolderMaker::MakeFolder;
  Status MakeFolder(const std::string& path, Readers readers) override;
  bool CanWriteIn(const std::string& path) override;
  bool OthersCanChange(const std::string& path) override;
  bool BelongsToOthers(const std::string& path) override;
  // rmdir(2).
  Status RemoveEmptyFolder(const std::string& path) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_FOLDER_MAKER_LINUX_H_
