// Folders that the host creates for files of its own. Paths are absolute
// UTF-8. Thread-safe.
#ifndef ZQ_PLATFORM_FOLDER_MAKER_H_
#define ZQ_PLATFORM_FOLDER_MAKER_H_

#include <string>

#include "base/status.h"
#include "platform/readers.h"

namespace zq {

class FolderMaker {
 public:
  virtual ~FolderMaker() = default;

  // True when `path` is a folder (or a link to one).
  virtual bool IsFolder(const std::string& path) = 0;

  // Creates the folder at `path`, writable by this user alone and readable
  // as `readers` says; its parent must exist. Ok when `path` is a folder
  // afterwards, whether made now or before (one that was there is left as
  // it is).
  virtual Status MakeFolder(const std::string& path, Readers readers) = 0;
  Status MakeFolder(const std::string& path) { return MakeFolder(path, Readers::kDefault); }

  // True when this user may create and replace files in the folder `path`.
  virtual bool CanWriteIn(const std::string& path) = 0;

  // True when `path` exists and a user other than this one and the system's
  // own accounts owns it or may change it, directly or through a group. A
  // link is judged by itself, not by what it names.
  virtual bool OthersCanChange(const std::string& path) = 0;
  // True when `path` exists and belongs to a user other than this one and
  // the system's own accounts (what it lets others do aside). A link is
  // judged by itself.
  virtual bool BelongsToOthers(const std::string& path) = 0;

  // Removes the folder at `path` when it is empty; fails, leaving it, when
  // it holds anything or cannot be removed.
  virtual Status RemoveEmptyFolder(const std::string& path) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_FOLDER_MAKER_H_
