#ifndef ZQ_PLATFORM_WIN_FOLDER_MAKER_WIN_H_
#define ZQ_PLATFORM_WIN_FOLDER_MAKER_WIN_H_

#include <windows.h>

#include "platform/folder_maker.h"

namespace zq {

// CreateDirectoryW with the folder's inherited security. Others can change
// an entry when its owner is not this user, SYSTEM, the Administrators or
// TrustedInstaller, or when its access list grants anyone else a right that
// changes it as it is: for a file writing, appending, deleting, or changing
// its access or owner; for a folder deleting it or what is in it, or
// changing its access or owner. Adding new entries to a folder does not
// count. An entry whose security cannot be read counts as changeable.
class WinFolderMaker : public FolderMaker {
 public:
  bool IsFolder(const std::string& path) override;
  using FolderMaker::MakeFolder;
  // The folder inherits its security whatever `readers` says.
  Status MakeFolder(const std::string& path, Readers readers) override;
  bool CanWriteIn(const std::string& path) override;
  bool OthersCanChange(const std::string& path) override;
  bool BelongsToOthers(const std::string& path) override;
  // RemoveDirectoryW.
  Status RemoveEmptyFolder(const std::string& path) override;
};

// True when an ACE of `dacl` that applies to the entry itself (not only to
// what inherits from it) grants a SID other than `user` and the system's
// own accounts a right that changes the entry, a folder when `folder`. Deny
// ACEs are honoured in the order Windows keeps them: an allow ACE counts
// for the bits no earlier deny ACE of the same SID took away. A null `dacl`
// (a NULL DACL) lets everyone do everything.
bool DaclLetsOthersChange(const ACL* dacl, bool folder, PSID user);

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_FOLDER_MAKER_WIN_H_
