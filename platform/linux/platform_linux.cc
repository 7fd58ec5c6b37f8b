#include "platform/linux/files_linux.h"
#include "platform/linux/key_state_linux.h"
#include "platform/linux/known_folders_linux.h"
#include "platform/platform.h"

namespace zq {

Platform& LinuxPlatform() {
  static LinuxFiles files;
  static LinuxKnownFolders folders;
  static LinuxKeyState keys;
  static Platform platform{files, folders, keys};
  return platform;
}

}  // namespace zq
