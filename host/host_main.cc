#include "host/host_main.h"

#include <memory>

#include "host/host_context.h"
#include "host/main_frame.h"
#include "peerid/peer_id.h"
#include "platform/browser_channel.h"
#include "platform/message_loop.h"
#include "platform/platform.h"

namespace zq {
namespace {

// The product the crash reporter's peer ID is made for: its last character.
constexpr uint32_t kCrashReporterProductFlag = 0x800000;

int RunStep(HostContext& host, BrowserChannel channel) {
  MessageLoop loop;
  CMainFrame frame(host, channel, loop);  // loads the host settings
  if (!frame.CreateHidden()) return 0;    // the conversation runs in here
  return loop.Run();                      // handles the close the view posted
}

}  // namespace

int HostMain() {
  const std::unique_ptr<BrowserPipes> pipes = TakeBrowserChannel();
  const std::unique_ptr<SystemPlatform> system = MakeSystemPlatform();
  // Goes before the platform: its statistics reporter waits for its worker.
  HostContext host(system->platform());
  // The machine peer ID for the crash reporter, NUL-terminated; empty when
  // it cannot be made. Asked for before any other thread exists.
  char peer_id[kPeerIdLength + 1] = {};
  uint32_t peer_id_length = kPeerIdLength;
  GetPeerId(host.platform, host.peer_ids, peer_id, &peer_id_length, kCrashReporterProductFlag);
  return RunStep(host, pipes->channel());
}

}  // namespace zq
