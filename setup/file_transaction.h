// Several files written all or nothing over Files and FolderMaker: each is
// replaced atomically on its own, and when a later one fails, the earlier
// ones get their old content back (or go, when they were new), and the
// folders made for them go too. Not thread-safe.
#ifndef ZQ_SETUP_FILE_TRANSACTION_H_
#define ZQ_SETUP_FILE_TRANSACTION_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"
#include "platform/files.h"
#include "platform/folder_maker.h"

namespace zq {

class FileTransaction {
 public:
  // `hint` ends a failure's message when this user cannot write in the
  // folder where the change failed.
  FileTransaction(Files& files, FolderMaker& folder_maker, std::string hint)
      : files_(files), folder_maker_(folder_maker), hint_(std::move(hint)) {}
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;

  // Makes the folder `relative` ("a/b") below `anchor`, and every folder on
  // the way that is missing, parents first, each readable as `readers`
  // says. Fails on the first that cannot be made, or that is something else
  // than a folder: "cannot create the folder P: why".
  Status MakeFolders(const std::string& anchor, const std::string& relative, Readers readers = Readers::kDefault);
  // Replaces the file at `path` with `text`, readable as `readers` says;
  // "cannot write P: why". A write that fails once its text is in place
  // (the folder could not be synced) is undone by RollBack as well.
  Status Write(const std::string& path, const std::string& text, Readers readers = Readers::kDefault);
  // Undoes every write and every folder made, newest first.
  void RollBack();

 private:
  Status MakeFolder(const std::string& path, Readers readers);
  Status Cannot(const std::string& what, const std::string& path, const std::string& folder, const Status& why);

  Files& files_;
  FolderMaker& folder_maker_;
  std::string hint_;
  std::vector<std::string> made_;
  // Each file written, with its content before (nullopt: it was new).
  std::vector<std::pair<std::string, std::optional<std::string>>> written_;
};

// The folder of `path`; empty when it names none.
std::string FolderOfPath(const std::string& path);

}  // namespace zq

#endif  // ZQ_SETUP_FILE_TRANSACTION_H_
