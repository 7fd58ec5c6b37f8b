#include "host/host_main.h"

#include "host/main_frame.h"
#include "platform/browser_channel.h"
#include "platform/message_loop.h"
#include "platform/platform.h"

namespace zq {
namespace {

int RunStep(Platform& platform, BrowserChannel channel) {
  MessageLoop loop;
  CMainFrame frame(platform, channel, loop);  // loads the host settings
  if (!frame.CreateHidden()) return 0;        // the conversation runs in here
  return loop.Run();                          // handles the close the view posted
}

}  // namespace

int HostMain() {
  const BrowserChannel channel = TakeBrowserChannel();
  return RunStep(LinuxPlatform(), channel);
}

}  // namespace zq
