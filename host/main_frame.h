// The hidden main window and its view. Nothing is ever shown: the windows
// exist to keep the host's order of events. Creating the view runs the whole
// conversation; its end closes the main window, which ends the message loop.
#ifndef ZQ_HOST_MAIN_FRAME_H_
#define ZQ_HOST_MAIN_FRAME_H_

#include "host/host_context.h"
#include "platform/browser_channel.h"
#include "platform/main_window.h"
#include "policy/host_settings.h"

namespace zq {

class CMainFrame;

class CZQExtChromeView {
 public:
  // Constructs the host settings, which load their switches.
  CZQExtChromeView(HostContext& host, BrowserChannel channel);

  // The view's creation: starts the reader thread, waits for it to end, then
  // asks `parent` to close. False when the thread cannot be started.
  bool OnCreate(CMainFrame& parent);

 private:
  BrowserChannel channel_;
  CHostSettings settings_;
  CommandContext commands_;
};

// Main thread only.
class CMainFrame {
 public:
  // Builds the view and its settings; no window exists yet.
  CMainFrame(HostContext& host, BrowserChannel channel, MainWindow& window);

  // Creates the window hidden; returns only after the conversation is over.
  // False when the window cannot be created.
  bool CreateHidden();

  // Posts the close request to the main window.
  void PostClose();

 private:
  void OnDestroy();

  MainWindow& window_;
  CZQExtChromeView view_;
};

}  // namespace zq

#endif  // ZQ_HOST_MAIN_FRAME_H_
