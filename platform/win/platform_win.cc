/*
 * Builds the Windows SystemPlatform. WinPlatform owns one instance of each Windows backend and
 * hands references to them, with a newly made shared HTTP client, to a single Platform. Callers
 * reach that Platform through platform(). They get a COM apartment scope for the main thread from
 * SetUpMainThread and a new main window from each MakeMainWindow call.
 */
#include "platform/platform.h"
#include "platform/win/automation_win.h"
#include "platform/win/files_win.h"
#include "platform/win/folder_maker_win.h"
#include "platform/win/hardware_queries_win.h"
#include "platform/win/http_client_win.h"
#include "platform/win/key_state_win.h"
#include "platform/win/known_folders_win.h"
#include "platform/win/launcher_win.h"
#include "platform/win/main_window_win.h"
#include "platform/win/process_info_win.h"
#include "platform/win/profile_encoding.h"
#include "platform/win/random_source_win.h"
#include "platform/win/registry_win.h"
#include "platform/win/system_info_win.h"

namespace zq {
namespace {

class WinPlatform : public SystemPlatform {
 public:
  Platform& platform() override { return platform_; }
  std::unique_ptr<MainThreadScope> SetUpMainThread() override { return std::make_unique<ComApartmentScope>(); }
  std::unique_ptr<MainWindow> MakeMainWindow() override { return std::make_unique<WinMainWindow>(); }

 private:
  WinFiles files_;
  WinKnownFolders folders_;
  WinKeyState keys_;
  WinRegistry registry_;
  WinProfileCodec profile_codec_;
  WinAutomation automation_;
  WinProcessInfo processes_;
  WinSystemInfo system_;
  WinLauncher launcher_;
  WinHardwareQueries hardware_;
  WinRandomSource random_;
  WinFolderMaker folder_maker_;
  // platform_ is declared after the backends, so they are constructed before it takes references
  // to them and destroyed only after it.
  Platform platform_{files_,  folders_,  keys_,     registry_, automation_, processes_,
                     system_, std::make_shared<WinHttpClient>(), launcher_, hardware_, random_, folder_maker_,
                     profile_codec_};
};

}  // namespace

std::unique_ptr<SystemPlatform> MakeSystemPlatform() { return std::make_unique<WinPlatform>(); }

}  // namespace zq
