#ifndef ZQ_PLATFORM_LINUX_KNOWN_FOLDERS_LINUX_H_
#define ZQ_PLATFORM_LINUX_KNOWN_FOLDERS_LINUX_H_

#include "platform/known_folders.h"

namespace zq {

// The folders from the environment, the machine-wide ones under the prefix
// $QUORREL_SYSROOT (empty when unset, for "/"; tests point it at a tree).
class LinuxKnownFolders : public KnownFolders {
 public:
  // $XDG_DATA_HOME when set and absolute, else $HOME/.local/share; nullopt
  // when neither names an absolute path.
  std::optional<std::string> LocalAppDataLow() override;
  // $XDG_CONFIG_HOME when set and absolute, else $HOME/.config; nullopt
  // when neither names an absolute path.
  std::optional<std::string> UserConfig() override;
  // $TMPDIR, else /tmp.
  std::string TempFolder() override;
  std::string SystemRoot() override;
  // SystemRoot() + "/var/lib".
  std::optional<std::string> CommonAppData() override;
  // SystemRoot() + "/etc/quorrel".
  std::string SystemFolder() override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_KNOWN_FOLDERS_LINUX_H_
