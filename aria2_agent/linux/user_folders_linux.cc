/*
 * Works out the user's home, config, data and download folders from environment variables, falling
 * back to the password entry and fixed subfolders. It also finds programs along $PATH and makes
 * private folder chains. Environment values that are not absolute are ignored, never used.
 */
#include "aria2_agent/linux/user_folders_linux.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace zq {
namespace {

// Unset, empty or relative values give "", so the caller falls back; HOME="~" counts as unset.
std::string AbsoluteVariable(const char* name) {
  const char* value = getenv(name);
  return value && value[0] == '/' ? value : "";
}

}  // namespace

std::string HomeFolder() {
  std::string home = AbsoluteVariable("HOME");
  if (!home.empty()) return home;
  // The password entry of the effective user when HOME is unusable, and "/" when there is none.
  const passwd* entry = getpwuid(geteuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/";
}

std::string ConfigHome() {
  const std::string config = AbsoluteVariable("XDG_CONFIG_HOME");
  return config.empty() ? HomeFolder() + "/.config" : config;
}

std::string DataHome() {
  const std::string data = AbsoluteVariable("XDG_DATA_HOME");
  return data.empty() ? HomeFolder() + "/.local/share" : data;
}

// Only lines that start with the key count, so indented ones are skipped. The value ends at the
// next quote. Because `found` is overwritten, the last good line wins. "$HOME/Téléchargements"
// with home "/h" gives "/h/Téléchargements".
std::string DownloadDirOf(const std::string& user_dirs_text, const std::string& home) {
  std::istringstream lines(user_dirs_text);
  std::string line;
  std::string found;
  while (std::getline(lines, line)) {
    const std::string key = "XDG_DOWNLOAD_DIR=\"";
    if (line.compare(0, key.size(), key) != 0) continue;
    const size_t end = line.find('"', key.size());
    if (end == std::string::npos) continue;
    std::string value = line.substr(key.size(), end - key.size());
    if (value.compare(0, 5, "$HOME") == 0) {
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    found = value;
  }
  return found;
}

std::string UserDownloadFolder() {
  // A missing file leaves the text empty, which leads to ~/Downloads.
  std::ifstream file(ConfigHome() + "/user-dirs.dirs");
  std::ostringstream text;
  if (file) text << file.rdbuf();
  const std::string home = HomeFolder();
  // Only the first 65536 characters of the file are parsed.
  const std::string folder = DownloadDirOf(text.str().substr(0, 65536), home);
  // xdg-user-dir answers the home folder itself for "no download folder":
  // files are not dropped there.
  if (!folder.empty() && folder != home && folder != home + "/") return folder;
  return home + "/Downloads";
}

// Searches PATH in order, or "/usr/bin:/bin" when PATH is unset. Empty and relative entries are
// skipped, so the current folder is never searched. A candidate must be a regular file that
// access() lets this process run.
std::string FindProgram(const std::string& name) {
  const char* path = getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty() || folder[0] != '/') continue;
    const std::string candidate = folder + "/" + name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

// Makes each prefix that ends before a slash, then the whole path. "/a/b" gives mkdir "/a", then
// "/a/b". Existing folders keep their mode. The final stat is needed because EEXIST is also
// returned when a prefix is a file.
bool MakePrivateFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace zq
