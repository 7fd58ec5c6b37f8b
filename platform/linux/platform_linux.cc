#include "platform/linux/automation_linux.h"
#include "platform/linux/files_linux.h"
#include "platform/linux/key_state_linux.h"
#include "platform/linux/known_folders_linux.h"
#include "platform/platform.h"

namespace zq {

Platform& LinuxPlatform() {
  static LinuxFiles files;
  static LinuxKnownFolders folders;
  static LinuxKeyState keys;
  static Registry registry(files, folders);
  static LinuxAutomation automation(registry);
  static Platform platform{files, folders, keys, registry, automation};
  return platform;
}

}  // namespace zq
