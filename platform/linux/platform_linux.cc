/*
 * Builds the Linux SystemPlatform as one object that owns every Linux implementation and hands
 * references to them to a single Platform. Members hold references to one another, so their
 * declaration order is also their construction order. Files, folders, folder maker and codec come
 * before the registry, and the registry comes before automation. platform_ comes last, once
 * everything it refers to exists.
 */
#include "platform/linux/automation_linux.h"
#include "platform/linux/files_linux.h"
#include "platform/linux/folder_maker_linux.h"
#include "platform/linux/device_tree_linux.h"
#include "platform/linux/http_client_linux.h"
#include "platform/linux/key_state_linux.h"
#include "platform/linux/known_folders_linux.h"
#include "platform/linux/launcher_linux.h"
#include "platform/linux/process_info_linux.h"
#include "platform/linux/random_source_linux.h"
#include "platform/linux/registry_linux.h"
#include "platform/linux/system_info_linux.h"
#include "platform/loop_main_window.h"
#include "platform/platform.h"
#include "platform/sysfs_hardware.h"

namespace zq {
namespace {

class LinuxPlatform : public SystemPlatform {
 public:
  Platform& platform() override { return platform_; }
  std::unique_ptr<MainThreadScope> SetUpMainThread() override { return std::make_unique<MainThreadScope>(); }
  std::unique_ptr<MainWindow> MakeMainWindow() override { return std::make_unique<LoopMainWindow>(); }

 private:
  LinuxFiles files_;
  LinuxKnownFolders folders_;
  LinuxKeyState keys_;
  // INI files here are UTF-8.
  Utf8ProfileCodec profile_codec_;
  LinuxFolderMaker folder_maker_;
  LinuxRegistry registry_{files_, folders_, folder_maker_, profile_codec_};
  LinuxAutomation automation_{registry_};
  LinuxProcessInfo processes_;
  LinuxSystemInfo system_;
  LinuxLauncher launcher_{folders_};
  LinuxDeviceTree devices_;
  SysfsHardware hardware_{files_, folders_, devices_};
  LinuxRandomSource random_;
  // The HTTP client is the only part created here and held through shared_ptr rather than owned as
  // a member.
  Platform platform_{files_,  folders_,  keys_,     registry_, automation_, processes_,
                     system_, std::make_shared<LinuxHttpClient>(), launcher_, hardware_, random_, folder_maker_,
                     profile_codec_};
};

}  // namespace

// The caller owns the result. Destroying it destroys the members in reverse order, platform_
// first.
std::unique_ptr<SystemPlatform> MakeSystemPlatform() { return std::make_unique<LinuxPlatform>(); }

}  // namespace zq
