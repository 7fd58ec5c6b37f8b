#include "platform/linux/automation_linux.h"
#include "platform/linux/files_linux.h"
#include "platform/linux/folder_maker_linux.h"
#include "platform/linux/hardware_queries_linux.h"
#include "platform/linux/http_client_linux.h"
#include "platform/linux/key_state_linux.h"
#include "platform/linux/known_folders_linux.h"
#include "platform/linux/launcher_linux.h"
#include "platform/linux/process_info_linux.h"
#include "platform/linux/random_source_linux.h"
#include "platform/linux/system_info_linux.h"
#include "platform/platform.h"

namespace zq {

Platform& LinuxPlatform() {
  static LinuxFiles files;
  static LinuxKnownFolders folders;
  static LinuxKeyState keys;
  static Registry registry(files, folders);
  static LinuxAutomation automation(registry);
  static LinuxProcessInfo processes;
  static LinuxSystemInfo system;
  // Never destroyed: a statistics request may still be running while the
  // process exits.
  static HttpClient& http = *new LinuxHttpClient;
  static LinuxLauncher launcher;
  static LinuxHardwareQueries hardware;
  static LinuxRandomSource random;
  static LinuxFolderMaker folder_maker;
  static Platform platform{files, folders, keys, registry, automation,
                           processes, system, http, launcher, hardware, random, folder_maker};
  return platform;
}

}  // namespace zq
