/*
 * Answers questions about a path with stat, lstat and access, and makes or removes one folder at a
 * time with mkdir and rmdir, turning errno into a Status that names the call and the path.
 * MakeFolder relies on IsFolder to accept a folder that already exists. For any Readers other than
 * kDefault, it reopens the new folder to set its mode, and removes the folder again if that step
 * fails.
 */
#include "platform/linux/folder_maker_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/errno_status.h"
#include "platform/linux/unique_fd.h"

namespace zq {

bool LinuxFolderMaker::IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status LinuxFolderMaker::MakeFolder(const std::string& path, Readers readers) {
  if (path.empty()) return Status::Failed("mkdir: no folder named");
  // 0755 is only a request, because the umask clears bits from it. With umask 077 the folder gets
  // 0700.
  if (mkdir(path.c_str(), 0755) != 0) {
    // Saved at once, because IsFolder calls stat and may overwrite errno.
    const int error = errno;
    // Another process may have made it a moment ago.
    if (error == EEXIST && IsFolder(path)) return Status::Ok();
    return ErrnoStatus(error, "mkdir", path);
  }
  if (readers == Readers::kDefault) return Status::Ok();
  // The umask may have taken bits away; nothing is in the folder yet. The
  // folder just made is opened, never a link put in its place.
  const UniqueFd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // When open fails, fchmod is skipped and errno still holds the open error. The status then
  // reports that error under "chmod".
  if (folder.valid() && fchmod(folder.get(), 0755) == 0) return Status::Ok();
  const int error = errno;
  // errno was saved before this call, so a failing rmdir cannot change the error that is reported.
  rmdir(path.c_str());
  return ErrnoStatus(error, "chmod", path);
}

bool LinuxFolderMaker::CanWriteIn(const std::string& path) {
  return IsFolder(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

bool LinuxFolderMaker::OthersCanChange(const std::string& path) {
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) != 0) return false;
  // lstat describes the link itself, so for a link only its owner counts and its mode bits are not
  // consulted.
  if (S_ISLNK(info.st_mode)) return info.st_uid != geteuid() && info.st_uid != 0;
  if (info.st_uid != geteuid() && info.st_uid != 0) return true;
  // Group write counts only when the group is not this process's effective group. For example,
  // 0775 with its own group gives false, and 0775 with another group gives true.
  return (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != getegid());
}

bool LinuxFolderMaker::BelongsToOthers(const std::string& path) {
  struct stat info;
  return !path.empty() && lstat(path.c_str(), &info) == 0 && info.st_uid != geteuid() && info.st_uid != 0;
}

Status LinuxFolderMaker::RemoveEmptyFolder(const std::string& path) {
  if (path.empty()) return Status::Failed("rmdir: no folder named");
  if (rmdir(path.c_str()) == 0) return Status::Ok();
  return ErrnoStatus(errno, "rmdir", path);
}

}  // namespace zq
