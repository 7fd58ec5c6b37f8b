#include "platform/win/main_window_win.h"

#include <commctrl.h>
#include <objbase.h>

#include <utility>

namespace zq {
namespace {

constexpr wchar_t kFrameClass[] = L"ZQExtChromeMainFrame";
constexpr wchar_t kViewClass[] = L"ZQExtChromeView";

constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD kViewStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// The window object rides in the creation parameters and is kept in the
// window's user data from WM_NCCREATE on.
WinMainWindow* Owner(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* owner = static_cast<WinMainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return owner;
  }
  return reinterpret_cast<WinMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = name;
  // A class left by an earlier window of this process is the same class.
  RegisterClassExW(&window_class);
}

}  // namespace

WinMainWindow::WinMainWindow() : instance_(GetModuleHandleW(nullptr)) {
  RegisterWindowClass(instance_, kFrameClass, FrameProc);
  RegisterWindowClass(instance_, kViewClass, ViewProc);
}

WinMainWindow::~WinMainWindow() {
  // The handlers' owner may be gone by now.
  handlers_ = Handlers();
  if (const HWND frame = frame_.load()) DestroyWindow(frame);
  UnregisterClassW(kViewClass, instance_);
  UnregisterClassW(kFrameClass, instance_);
}

bool WinMainWindow::Create(Handlers handlers) {
  handlers_ = std::move(handlers);
  frame_created_ = false;
  const HWND frame = CreateWindowExW(WS_EX_APPWINDOW, kFrameClass, L"zq_ext_chrome", kFrameStyle, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, this);
  frame_created_ = frame != nullptr;
  return frame_created_;
}

void WinMainWindow::PostClose() {
  if (const HWND frame = frame_.load()) PostMessageW(frame, WM_CLOSE, 0, 0);
}

void WinMainWindow::PostQuit(int exit_code) { PostQuitMessage(exit_code); }

int WinMainWindow::Run() {
  MSG message{};
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) break;
    if (got == -1) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK WinMainWindow::FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WinMainWindow* owner = Owner(window, message, lparam);
  switch (message) {
    case WM_NCCREATE:
      if (owner != nullptr) owner->frame_ = window;
      break;
    case WM_CREATE: {
      RECT client{};
      GetClientRect(window, &client);
      const HWND view = CreateWindowExW(WS_EX_CLIENTEDGE, kViewClass, nullptr, kViewStyle, 0, 0,
                                        client.right - client.left, client.bottom - client.top, window, nullptr,
                                        owner != nullptr ? owner->instance_ : nullptr, owner);
      return view != nullptr ? 0 : -1;
    }
    case WM_DESTROY:
      // Only a window that was made whole tells its owner it went.
      if (owner != nullptr && owner->frame_created_ && owner->handlers_.on_destroy) owner->handlers_.on_destroy();
      return 0;
    case WM_NCDESTROY:
      if (owner != nullptr) owner->frame_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK WinMainWindow::ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WinMainWindow* owner = Owner(window, message, lparam);
  if (message == WM_CREATE) {
    if (owner == nullptr || !owner->handlers_.on_view_create || !owner->handlers_.on_view_create()) return -1;
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A failure goes on without COM: nothing on the main thread needs it, and
// the agent's users set it up on their own thread. Only a successful call
// is undone, so that a thread set up by someone else stays so.
ComApartmentScope::ComApartmentScope() : initialized_(SUCCEEDED(CoInitialize(nullptr))) {
  // The frame's classes, as a frame window with bars expects them; the
  // result does not matter to a window that is never shown.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES | ICC_COOL_CLASSES};
  InitCommonControlsEx(&classes);
}

ComApartmentScope::~ComApartmentScope() {
  if (initialized_) CoUninitialize();
}

}  // namespace zq
