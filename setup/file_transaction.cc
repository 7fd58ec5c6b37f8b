/*
 * Records each folder it creates and each file it writes, with the file's content before, so
 * RollBack can undo them newest first. MakeFolders walks up from the target to the first entry
 * that exists and then creates the missing folders downward; Write takes its snapshot before
 * replacing the file. Failures become "cannot ..." messages through Cannot, which adds the hint
 * only when the folder exists and this user cannot write in it.
 */
#include "setup/file_transaction.h"

namespace zq {

Status FileTransaction::MakeFolder(const std::string& path, Readers readers) {
  const EntryKind kind = files_.Kind(path);
  // A link to a folder counts as present and is not recorded in made_, so RollBack never removes
  // it.
  if (kind == EntryKind::kFolder || (kind == EntryKind::kLink && folder_maker_.IsFolder(path))) return Status::Ok();
  if (kind != EntryKind::kNone) return Cannot("create the folder", path, "", Status::Failed("Not a directory"));
  if (Status status = folder_maker_.MakeFolder(path, readers); !status.ok()) {
    return Cannot("create the folder", path, FolderOfPath(path), status);
  }
  made_.push_back(path);
  return Status::Ok();
}

Status FileTransaction::MakeFolders(const std::string& anchor, const std::string& relative, Readers readers) {
  // Every missing folder down to the target, as `mkdir -p` makes them.
  std::vector<std::string> missing;
  std::string path = relative.empty() ? anchor : anchor + "/" + relative;
  // For example, anchor "/opt" and relative "zq/a" with only /opt present gives missing =
  // {/opt/zq, /opt/zq/a}; the loop stops at /opt, which is put in front so MakeFolder still fails
  // if it is no folder.
  while (!path.empty() && files_.Kind(path) == EntryKind::kNone) {
    missing.insert(missing.begin(), path);
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos || slash == 0 ? "" : path.substr(0, slash);
  }
  if (!path.empty()) missing.insert(missing.begin(), path);
  for (const std::string& folder : missing) {
    if (Status status = MakeFolder(folder, readers); !status.ok()) return status;
  }
  return Status::Ok();
}

Status FileTransaction::Write(const std::string& path, const std::string& text, Readers readers) {
  const std::optional<std::string> before = files_.ReadFile(path);
  const Status status = files_.UpdateFile(
      path, [&text](const std::optional<std::string>&) { return text; }, readers);
  // A failed write that still changed the file, such as one whose folder could not be synced, is
  // recorded too, so RollBack restores it.
  if (status.ok() || files_.ReadFile(path) != before) written_.emplace_back(path, before);
  if (!status.ok()) return Cannot("write", path, FolderOfPath(path), status);
  return Status::Ok();
}

void FileTransaction::RollBack() {
  for (auto file = written_.rbegin(); file != written_.rend(); ++file) {
    const std::optional<std::string>& before = file->second;
    if (before) {
      (void)files_.UpdateFile(file->first, [&before](const std::optional<std::string>&) { return before; });
    } else {
      (void)files_.RemoveFile(file->first);
    }
  }
  // Folders are removed after the files, newest first, so each is empty by the time its turn
  // comes; one that is not empty is left.
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) (void)folder_maker_.RemoveEmptyFolder(*folder);
  written_.clear();
  made_.clear();
}

Status FileTransaction::Cannot(const std::string& what, const std::string& path, const std::string& folder,
                               const Status& why) {
  const bool denied = !folder.empty() && folder_maker_.IsFolder(folder) && !folder_maker_.CanWriteIn(folder);
  return Status::Failed("cannot " + what + " " + path + ": " + why.message() + (denied ? hint_ : ""));
}

std::string FolderOfPath(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return "";
  // "/x" gives "/", "a/b" gives "a" and "a" gives "".
  return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

}  // namespace zq
