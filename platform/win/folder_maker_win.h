#ifndef ZQ_PLATFORM_WIN_FOLDER_MAKER_WIN_H_
#define ZQ_PLATFORM_WIN_FOLDER_MAKER_WIN_H_

#include "platform/folder_maker.h"

namespace zq {

// CreateDirectoryW with the folder's inherited security.
class WinFolderMaker : public FolderMaker {
 public:
  bool IsFolder(const std::string& path) override;
  Status MakeFolder(const std::string& path) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_FOLDER_MAKER_WIN_H_
