// The host's main window on Windows: a hidden top-level frame window and its
// child view, over the thread's own Win32 message loop; and the COM
// apartment of the main thread.
#ifndef ZQ_PLATFORM_WIN_MAIN_WINDOW_WIN_H_
#define ZQ_PLATFORM_WIN_MAIN_WINDOW_WIN_H_

#include <windows.h>

#include <atomic>

#include "platform/main_window.h"

namespace zq {

// The frame: overlapped window with clip-children and clip-siblings,
// application-window extended style, default position and size, no parent,
// never shown. Its WM_CREATE creates the view (child, visible within the
// frame, clip-siblings, clip-children, client edge, filling the frame), whose
// WM_CREATE runs on_view_create and returns -1 when that fails. WM_CLOSE
// destroys the frame; its WM_DESTROY runs on_destroy. Use on the thread
// that calls Create; PostClose from any thread.
class WinMainWindow : public MainWindow {
 public:
  WinMainWindow();
  ~WinMainWindow() override;
  WinMainWindow(const WinMainWindow&) = delete;
  WinMainWindow& operator=(const WinMainWindow&) = delete;

  bool Create(Handlers handlers) override;
  void PostClose() override;
  // PostQuitMessage: call it on the loop's thread.
  void PostQuit(int exit_code) override;
  // GetMessage, TranslateMessage, DispatchMessage; a failed fetch is
  // skipped.
  int Run() override;

  // The frame window while it exists, else null.
  HWND frame() const { return frame_.load(); }

 private:
  static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HINSTANCE instance_;
  Handlers handlers_;
  std::atomic<HWND> frame_{nullptr};
  bool frame_created_ = false;
};

// CoInitialize for the calling thread and the common controls, then
// CoUninitialize when it goes if the initialisation succeeded.
class ComApartmentScope : public MainThreadScope {
 public:
  ComApartmentScope();
  ~ComApartmentScope() override;

 private:
  const bool initialized_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_MAIN_WINDOW_WIN_H_
