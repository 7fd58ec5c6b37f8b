// The user's folders as the XDG base directory rules name them, and the
// files of the agent in them.
#ifndef ZQ_ARIA2_AGENT_LINUX_USER_FOLDERS_LINUX_H_
#define ZQ_ARIA2_AGENT_LINUX_USER_FOLDERS_LINUX_H_

#include <string>

namespace zq {

std::string HomeFolder();
std::string ConfigHome();  // $XDG_CONFIG_HOME, else ~/.config
std::string DataHome();    // $XDG_DATA_HOME, else ~/.local/share

// XDG_DOWNLOAD_DIR of ~/.config/user-dirs.dirs, the file `xdg-user-dir`
// reads, else ~/Downloads.
std::string UserDownloadFolder();

// XDG_DOWNLOAD_DIR in the text of a user-dirs.dirs file, $HOME expanded;
// empty when it is not there.
std::string DownloadDirOf(const std::string& user_dirs_text, const std::string& home);

// The first `name` found in the folders of $PATH that may be run; empty
// when there is none.
std::string FindProgram(const std::string& name);

// Makes `path` and its missing parents, new ones with mode 0700. True when
// it is a folder afterwards.
bool MakePrivateFolders(const std::string& path);

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_LINUX_USER_FOLDERS_LINUX_H_
