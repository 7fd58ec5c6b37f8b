// Plain files that several processes share (the host's own settings files,
// later the INI files). Every writer of this host takes the same advisory
// lock, one per folder, so concurrent host processes never lose each other's
// updates, and a rewrite replaces the file atomically, so a reader or a crash
// sees the old content or the new, never a half-written file.
#ifndef ZQ_PLATFORM_FILES_H_
#define ZQ_PLATFORM_FILES_H_

#include <functional>
#include <optional>
#include <string>

#include "base/status.h"

namespace zq {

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

  // Under the folder's lock: reads the file, asks `update` for its new
  // content and replaces the file atomically and durably. Fails when the
  // folder does not exist or its lock cannot be had, the file exists but
  // cannot be read (a link of another user included) or written, `update`
  // declines, or the replacement fails; the file is then unchanged. A link
  // that is followed stays, and the file it names is replaced. A file that
  // already holds the new content is left as it is. Fails too when the
  // folder cannot be synced after the rename: the new content is then in
  // place but may not survive a power loss.
  virtual Status UpdateFile(const std::string& path, const Update& update) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_FILES_H_
