/*
 * Implements the in-memory file store. A write must pass the fail switch and the folder checks,
 * and then runs through its update callback. Stamp dates the write and hands out a new file id
 * whenever the content differs from what it last stamped. Reads come straight from the content
 * map. ListFolder builds one level of a folder from the added folders and the file paths.
 */
#include "platform/memory/memory_platform.h"

#include <map>
#include <string>
#include <vector>

namespace zq {

// A file can be written only directly inside an added folder: for "/a/b.ini", "/a" must be added.
// A path without a slash always fails, and so does a path that is itself a folder.
Status MemoryFiles::CanWrite(const std::string& path) const {
  if (fail_writes_) return Status::Failed("write " + path + ": writes fail");
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || !folders_.count(path.substr(0, slash))) {
    return Status::Failed("write " + path + ": no such folder");
  }
  if (folders_.count(path)) return Status::Failed("write " + path + ": is a folder");
  return Status::Ok();
}

std::optional<std::string> MemoryFiles::ReadFile(const std::string& path) {
  const auto found = contents_.find(path);
  if (found == contents_.end()) return std::nullopt;
  return found->second;
}

Status MemoryFiles::UpdateFile(const std::string& path, const Update& update, Readers readers) {
  if (Status status = CanWrite(path); !status.ok()) return status;
  // The callback gets the current content, or nullopt for a new file; returning nullopt declines
  // the write and stores nothing.
  const std::optional<std::string> next = update(ReadFile(path));
  if (!next) return Status::Failed("update " + path + ": declined");
  // This is checked after the callback has run, so it still saw the old content, but nothing is
  // stored.
  if (failing_writes.count(path)) return Status::Failed("sync " + path + ": failing");
  // A new file starts outside readable_by_everyone. A replaced file keeps its membership unless
  // kEveryone adds it.
  if (!contents_.count(path)) readable_by_everyone.erase(path);
  contents_[path] = *next;
  if (readers == Readers::kEveryone) readable_by_everyone.insert(path);
  // Stamping here dates the write at the current now_ns; otherwise it would only be dated by the
  // clock at the next Stamp call.
  Stamp(path);
  // The content is stored and stamped before this failure, so the caller gets an error although
  // the new content is in place.
  if (unsynced_writes.count(path)) return Status::Failed("sync folder " + path + ": failing");
  return Status::Ok();
}

std::optional<FileStamp> MemoryFiles::Stamp(const std::string& path) {
  const auto found = contents_.find(path);
  if (found == contents_.end()) return std::nullopt;
  Dated& dated = dated_[path];
  // A new stamp is made when none exists yet (ids start at 1) or when the content differs from
  // what was last stamped, which also catches edits through contents(). Example: writing "ab" at
  // now_ns 5 gives id 1, size 2, both times 5; writing "ab" again keeps id 1.
  if (dated.stamp.file_id == 0 || dated.content != found->second) {
    dated.content = found->second;
    dated.stamp = FileStamp{0, next_file_id_++, found->second.size(), now_ns, now_ns};
  }
  return dated.stamp;
}

std::optional<std::string> MemoryFiles::ReadStampedFile(const std::string& path, std::optional<FileStamp>& stamp) {
  stamp = Stamp(path);
  return ReadFile(path);
}

Status MemoryFiles::ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  entries.clear();
  // A path that is neither a file nor a folder is not rejected: it lists as empty and returns Ok.
  if (contents_.count(path)) return Status::Failed("read " + path + ": not a folder");
  if (unreadable.count(path)) return Status::Failed("read " + path + ": unreadable");
  std::map<std::string, FolderEntry> found;
  const std::string inside = path + "/";
  // Keeps only paths strictly below path + "/" and takes their first name after it. A deeper path
  // yields a folder entry, e.g. listing "/a" with the file "/a/b/c.ini" gives folder "b" of size
  // 0.
  const auto add = [&](const std::string& entry, uint64_t size, bool folder) {
    if (entry.size() <= inside.size() || entry.compare(0, inside.size(), inside) != 0) return;
    const size_t slash = entry.find('/', inside.size());
    const std::string name = entry.substr(inside.size(), slash - inside.size());
    const bool is_file = slash == std::string::npos && !folder;
    found[name] = {name, is_file ? EntryKind::kFile : EntryKind::kFolder, is_file ? size : 0};
  };
  for (const std::string& folder : folders_) add(folder, 0, true);
  for (const auto& [file, content] : contents_) add(file, content.size(), false);
  // The map sorts entries by name and merges duplicates, so each name appears once.
  for (auto& [name, entry] : found) entries.push_back(std::move(entry));
  return Status::Ok();
}

}  // namespace zq
