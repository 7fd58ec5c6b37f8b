#include "host/main_frame.h"

#include <functional>
#include <system_error>
#include <thread>

#include "host/reader_thread.h"

namespace zq {

CZQExtChromeView::CZQExtChromeView(HostContext& host, BrowserChannel channel)
    : channel_(channel), settings_(host.platform), commands_{host, settings_} {}

bool CZQExtChromeView::Create(CMainFrame& parent) {
  std::thread reader;
  try {
    reader = std::thread(ReaderThreadProc, channel_, std::ref(commands_));
  } catch (const std::system_error&) {
    return false;  // no conversation: the host exits with 0
  }
  reader.join();
  parent.PostClose();
  return true;
}

CMainFrame::CMainFrame(HostContext& host, BrowserChannel channel, MessageLoop& loop)
    : loop_(loop), view_(host, channel) {}

bool CMainFrame::CreateHidden() {
  created_ = view_.Create(*this);
  return created_;
}

void CMainFrame::PostClose() {
  loop_.Post([this] { OnClose(); });
}

void CMainFrame::OnClose() {
  if (!created_) return;
  created_ = false;
  OnDestroy();
}

void CMainFrame::OnDestroy() {
  // A top-level window ends the loop when it goes.
  loop_.PostQuit(1);
}

}  // namespace zq
