/*
 * Puts manifest files on disk and takes them away again. WriteManifests makes each target's
 * folders, writes every text to a temporary file beside its target, and renames the temporaries
 * over their targets only after all of them exist. On failure it unlinks its temporaries and
 * removes the folders it made. RemoveManifest deletes one file and then removes the folders this
 * empties, working up toward the anchor.
 */
#include "setup/linux/manifest_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace zq {
namespace {

// Permission and read-only errors get a hint, since writing below the machine-wide prefix is what
// usually raises them.
void Complain(const std::string& what, const std::string& path, int error) {
  std::cerr << "zq_ext_chrome_setup: cannot " << what << " " << path << ": " << std::strerror(error)
            << (error == EACCES || error == EPERM || error == EROFS ? " (machine-wide locations need root)" : "")
            << "\n";
}

// Creates `path` and its missing parents; appends each folder it made to
// `made`, parents first.
bool MakeFolders(const std::string& path, std::vector<std::string>& made) {
  // Recurses on the parent before making `path`, so `made` lists folders parents first; an
  // existing non-folder stops the walk with ENOTDIR.
  struct stat status;
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return true;
    Complain("create the folder", path, ENOTDIR);
    return false;
  }
  const size_t slash = path.rfind('/');
  // The check slash > 0 stops at the root: for "/a/b" it recurses on "/a", which then stops there
  // and never calls mkdir on "".
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), made)) return false;
  if (mkdir(path.c_str(), 0755) != 0) {
    Complain("create the folder", path, errno);
    return false;
  }
  // A root umask such as 077 would hide machine-wide manifests from users.
  chmod(path.c_str(), 0755);
  made.push_back(path);
  return true;
}

// Writes `text` to a new temporary file in `folder`; its path, or "".
std::string WriteTemporary(const std::string& folder, const std::string& text) {
  // The file sits beside the target, so the later rename stays within one filesystem; the leading
  // dot hides it, and mkostemp replaces the six X's.
  std::string path = folder + "/." + kHostName + ".json.XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    Complain("write in", folder, errno);
    return "";
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // A short write keeps its errno, or EIO when write returned 0 without setting one.
  const int error = done == text.size() ? 0 : errno ? errno : EIO;
  const bool ok = error == 0 && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
  // Keeps the first failure's error before close can change errno.
  const int saved = ok ? 0 : error ? error : errno;
  close(fd);
  if (!ok) {
    Complain("write", path, saved);
    unlink(path.c_str());
    return "";
  }
  return path;
}

}  // namespace

bool WriteManifests(const std::vector<ManifestWrite>& writes) {
  std::vector<std::string> made, temporaries;
  bool ok = true;
  for (const ManifestWrite& write : writes) {
    if (!MakeFolders(write.location.Folder(), made)) {
      ok = false;
      break;
    }
    const std::string temporary = WriteTemporary(write.location.Folder(), write.text);
    if (temporary.empty()) {
      ok = false;
      break;
    }
    temporaries.push_back(temporary);
  }
  // Renames run only once every temporary exists; each renamed one is cleared so the cleanup below
  // skips it.
  for (size_t i = 0; ok && i < temporaries.size(); ++i) {
    if (rename(temporaries[i].c_str(), writes[i].location.File().c_str()) != 0) {
      Complain("write", writes[i].location.File(), errno);
      ok = false;
    }
    if (ok) temporaries[i].clear();
  }
  if (ok) return true;
  for (const std::string& temporary : temporaries) {
    if (!temporary.empty()) unlink(temporary.c_str());
  }
  // Reverse order removes children before parents; rmdir leaves alone any folder that has gained
  // other contents.
  for (auto folder = made.rbegin(); folder != made.rend(); ++folder) rmdir(folder->c_str());
  return false;
}

bool RemoveManifest(const ManifestLocation& location) {
  if (unlink(location.File().c_str()) != 0 && errno != ENOENT) {
    Complain("remove", location.File(), errno);
    return false;
  }
  // Walks `folder` from its deepest part upward: for "a/b" it tries anchor/a/b and then anchor/a,
  // but never the anchor itself.
  std::string relative = location.folder;
  while (!relative.empty()) {
    // Fails, as it should, on a folder that still holds anything.
    if (rmdir((location.anchor + "/" + relative).c_str()) != 0) break;
    const size_t slash = relative.rfind('/');
    relative = slash == std::string::npos ? "" : relative.substr(0, slash);
  }
  return true;
}

bool ReadRegularFile(const std::string& path, std::string& text) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // Copying an empty rdbuf sets failbit, so a zero-size file still reads as empty text rather than
  // failing.
  if (!(in && content << in.rdbuf())) return in && status.st_size == 0 ? (text.clear(), true) : false;
  text = content.str();
  return true;
}

}  // namespace zq
