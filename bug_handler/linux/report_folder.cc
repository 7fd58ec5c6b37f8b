#include "bug_handler/linux/report_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zq {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool OwnedByRootOrUs(const struct stat& info) { return info.st_uid == 0 || info.st_uid == geteuid(); }

// Opens the folder that the link `name` inside `parent` names, when the link
// belongs to root or this user. A link cannot be changed, only replaced:
// it is looked at again once opened, so that one swapped in meanwhile is
// not followed.
int OpenThroughLink(int parent, const char* name) {
  struct stat link;
  if (fstatat(parent, name, &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode) || !OwnedByRootOrUs(link)) {
    return -1;
  }
  const int folder = openat(parent, name, kFolderFlags);
  if (folder < 0) return -1;
  struct stat again;
  if (fstatat(parent, name, &again, AT_SYMLINK_NOFOLLOW) != 0 || again.st_dev != link.st_dev ||
      again.st_ino != link.st_ino) {
    close(folder);
    return -1;
  }
  return folder;
}

// Opens the folder `name` inside `parent`, making it when missing.
int OpenFolderIn(int parent, const char* name) {
  // Two rounds: another process may make the folder between our two calls.
  for (int round = 0; round < 2; ++round) {
    const int folder = openat(parent, name, kFolderFlags | O_NOFOLLOW);
    if (folder >= 0) return folder;
    if (errno == ENOENT) {
      if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return -1;
      continue;
    }
    // With O_DIRECTORY, Linux refuses a link with ENOTDIR rather than
    // ELOOP; both also come for other things, which the link's own
    // stat tells apart.
    if (errno != ENOTDIR && errno != ELOOP) return -1;
    return OpenThroughLink(parent, name);
  }
  return -1;
}

}  // namespace

int OpenReportFolder(const char* path) {
  if (path == nullptr || path[0] != '/') return -1;
  int folder = open("/", kFolderFlags);
  const char* at = path;
  while (folder >= 0) {
    struct stat info;
    if (fstat(folder, &info) != 0 || !OwnedByRootOrUs(info)) break;
    while (*at == '/') ++at;
    const size_t length = strcspn(at, "/");
    if (length == 0) {
      if (info.st_uid != geteuid() || ((info.st_mode & 077) != 0 && fchmod(folder, 0700) != 0)) break;
      return folder;
    }
    char name[NAME_MAX + 1];
    if (length > NAME_MAX) break;
    memcpy(name, at, length);
    name[length] = '\0';
    at += length;
    const int next = OpenFolderIn(folder, name);
    close(folder);
    folder = next;
  }
  if (folder >= 0) close(folder);
  return -1;
}

}  // namespace zq
