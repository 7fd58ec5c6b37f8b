#include "platform/linux/folder_maker_linux.h"

#include <sys/stat.h>

#include <cerrno>

namespace zq {

bool LinuxFolderMaker::IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool LinuxFolderMaker::MakeFolder(const std::string& path) {
  if (path.empty()) return false;
  if (mkdir(path.c_str(), 0777) == 0) return true;
  // Another process may have made it a moment ago.
  return errno == EEXIST && IsFolder(path);
}

}  // namespace zq
