#include "host/host_main.h"

#include "host/main_frame.h"
#include "peerid/peer_id.h"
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
  Platform& platform = LinuxPlatform();
  // The machine peer ID for the crash reporter, NUL-terminated; empty when
  // it cannot be made. Asked for before any other thread exists.
  char peer_id[kPeerIdLength + 1] = {};
  uint32_t peer_id_length = kPeerIdLength;
  GetPeerId(platform, peer_id, &peer_id_length, 0x800000);
  return RunStep(platform, channel);
}

}  // namespace zq
