#ifndef ZQ_PLATFORM_WIN_FOLDER_MAKER_WIN_H_
#define ZQ_PLATFORM_WIN_FOLDER_MAKER_WIN_H_

#include "platform/folder_maker.h"

namespace zq {

// CreateDirectoryW with the folder's inherited security. Whether others can
// change a folder is judged by its owner (this user, SYSTEM or the
// Administrators); its access list is not examined.
class WinFolderMaker : public FolderMaker {
 public:
  bool IsFolder(const std::string& path) override;
  Status MakeFolder(const std::string& path) override;
  bool CanWriteIn(const std::string& path) override;
  bool OthersCanChange(const std::string& path) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_FOLDER_MAKER_WIN_H_
