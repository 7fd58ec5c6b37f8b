/*
 * Runs the conversation inside window creation. CreateHidden gives the window two callbacks: one
 * for the view's OnCreate, which waits for the reader thread and then posts a close, and one for
 * OnDestroy, which posts quit with 1 to end the message loop.
 */
#include "host/main_frame.h"

#include <functional>
#include <system_error>
#include <thread>

#include "host/reader_thread.h"

namespace zq {

CZQExtChromeView::CZQExtChromeView(HostContext& host, BrowserChannel channel)
    : channel_(channel), settings_(host.platform), commands_{host, settings_} {}

bool CZQExtChromeView::OnCreate(CMainFrame& parent) {
  std::thread reader;
  try {
    reader = std::thread(ReaderThreadProc, channel_, std::ref(commands_));
  } catch (const std::system_error&) {
    return false;  // no conversation: the host exits with 0
  }
  // Joining here means the close is posted only after the last reply.
  reader.join();
  parent.PostClose();
  return true;
}

CMainFrame::CMainFrame(HostContext& host, BrowserChannel channel, MainWindow& window)
    : window_(window), view_(host, channel) {}

bool CMainFrame::CreateHidden() {
  return window_.Create({[this] { return view_.OnCreate(*this); }, [this] { OnDestroy(); }});
}

void CMainFrame::PostClose() { window_.PostClose(); }

void CMainFrame::OnDestroy() {
  // A top-level window ends the loop when it goes.
  window_.PostQuit(1);
}

}  // namespace zq
