#include "host/host_main.h"

#include <memory>

#include "host/crash_reporter_setup.h"
#include "host/host_context.h"
#include "host/main_frame.h"
#include "platform/browser_channel.h"
#include "platform/crash_reporter.h"
#include "platform/main_window.h"
#include "platform/platform.h"

namespace zq {
namespace {

int RunStep(HostContext& host, SystemPlatform& system, BrowserChannel channel) {
  const std::unique_ptr<MainWindow> window = system.MakeMainWindow();
  CMainFrame frame(host, channel, *window);  // loads the host settings
  if (!frame.CreateHidden()) return 0;       // the conversation runs in here
  return window->Run();                      // handles the close the view posted
}

}  // namespace

int HostMain() {
  // First, so that nothing printed from here on can reach the browser.
  const std::unique_ptr<BrowserPipes> pipes = TakeBrowserChannel();
  const std::unique_ptr<SystemPlatform> system = MakeSystemPlatform();
  // Goes before the platform: its statistics reporter waits for its worker.
  HostContext host(system->platform());
  // Kept to the end: its handlers live in the library it loaded.
  const std::unique_ptr<CrashReporter> crash_reporter = LoadCrashReporter();
  SetUpCrashReporter(host.platform, *crash_reporter, host.peer_ids);
  // COM for the main thread, undone after the main window is gone.
  const std::unique_ptr<MainThreadScope> main_thread = system->SetUpMainThread();
  return RunStep(host, *system, pipes->channel());
}

}  // namespace zq
