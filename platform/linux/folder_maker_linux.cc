#include "platform/linux/folder_maker_linux.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/errno_status.h"

namespace zq {

bool LinuxFolderMaker::IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status LinuxFolderMaker::MakeFolder(const std::string& path) {
  if (path.empty()) return Status::Failed("mkdir: no folder named");
  if (mkdir(path.c_str(), 0777) == 0) return Status::Ok();
  const int error = errno;
  // Another process may have made it a moment ago.
  if (error == EEXIST && IsFolder(path)) return Status::Ok();
  return ErrnoStatus(error, "mkdir", path);
}

}  // namespace zq
