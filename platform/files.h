// Plain files that several processes share (the host's own settings files,
// later the INI files). Every writer of this host takes the same advisory
// lock, one per folder, so concurrent host processes never lose each other's
// updates, and a rewrite replaces the file atomically, so a reader or a crash
// sees the old content or the new, never a half-written file.
#ifndef ZQ_PLATFORM_FILES_H_
#define ZQ_PLATFORM_FILES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "platform/readers.h"

namespace zq {

// What tells one state of a file from another. Every change of a file's
// content changes its change time, and a replacement its file id. Times are
// nanoseconds on the clock of Files::StampTimeNow.
struct FileStamp {
  uint64_t volume = 0;
  // Which file on the volume: a file put in the place of another has
  // another id.
  uint64_t file_id = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;

  bool operator==(const FileStamp& other) const {
    return volume == other.volume && file_id == other.file_id && size == other.size &&
           modified_ns == other.modified_ns && changed_ns == other.changed_ns;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// What a path names, a link judged by itself.
enum class EntryKind { kNone, kFile, kFolder, kLink, kOther };

// One entry of a folder, as Files::ListFolder finds it.
struct FolderEntry {
  std::string name;  // the entry's own name, UTF-8, without the folder
  EntryKind kind = EntryKind::kNone;
  uint64_t size = 0;  // in bytes for a kFile; 0 for every other kind

  bool operator==(const FolderEntry& other) const {
    return name == other.name && kind == other.kind && size == other.size;
  }
};

class Files {
 public:
  // Receives the current content (nullopt when the file does not exist) and
  // returns the new content, or nullopt to leave the file as it is.
  using Update = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

  virtual ~Files() = default;

  // The whole content of a regular file; nullopt when it is missing, is not a
  // regular file or cannot be read. Paths are UTF-8; an empty path names no
  // file. A symbolic link is followed only when it belongs to this user or
  // to the system; one of another user names no readable file.
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;

  // The stamp of the regular file at `path` as it is now; nullopt when it is
  // missing, is not a regular file, or this facility keeps no stamps.
  virtual std::optional<FileStamp> Stamp(const std::string& /*path*/) { return std::nullopt; }

  // As ReadFile, and `stamp` set to the stamp of what was read (of the file
  // as opened, not as found again later). Left nullopt when this facility
  // keeps no stamps. Time stamps are coarser than the changes they record:
  // a file that changed shortly before StampTimeNow may change again and
  // keep its stamp.
  virtual std::optional<std::string> ReadStampedFile(const std::string& path, std::optional<FileStamp>& stamp) {
    stamp.reset();
    return ReadFile(path);
  }

  // The time now on the clock that dates the changes in stamps, in
  // nanoseconds since the epoch. 0 when this facility keeps no stamps.
  virtual int64_t StampTimeNow() { return 0; }

  // Under the folder's lock: reads the file, asks `update` for its new
  // content and replaces the file atomically and durably. Fails when the
  // folder does not exist or its lock cannot be had, the file exists but
  // cannot be read (a link of another user included) or written, `update`
  // declines, or the replacement fails; the file is then unchanged. A link
  // that is followed stays, and the file it names is replaced. A file that
  // already holds the new content is left as it is (unless it is to be
  // readable by everyone and is not). Fails too when the
  // folder cannot be synced after the rename: the new content is then in
  // place but may not survive a power loss. `readers` says who may read the
  // file written (see Readers).
  virtual Status UpdateFile(const std::string& path, const Update& update, Readers readers) = 0;
  Status UpdateFile(const std::string& path, const Update& update) {
    return UpdateFile(path, update, Readers::kDefault);
  }

  // What `path` names, without following a link; kNone when nothing is
  // there or it cannot be learned.
  virtual EntryKind Kind(const std::string& path) = 0;

  // Replaces `entries` with those of the folder at `path` (a link there is
  // followed), in no set order and without "." and "..". Each entry is
  // judged by itself: a link is a kLink, whatever it names. Ok with no
  // entries when nothing is at `path`; fails when something other than a
  // folder is there or the folder cannot be read, `entries` then empty. An
  // entry that comes or goes while the folder is read may be listed or not.
  virtual Status ListFolder(const std::string& path, std::vector<FolderEntry>& entries) = 0;

  // Removes the file (or link) at `path`, not what a link names. Ok when
  // nothing is there afterwards, whether removed now or missing before;
  // fails on a folder.
  virtual Status RemoveFile(const std::string& path) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_FILES_H_
