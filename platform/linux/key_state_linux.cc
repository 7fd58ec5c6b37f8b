/*
 * Reports whether either Control key is held, by asking the X server for its keymap over a
 * connection opened for each call. Xlib's entries are loaded once, guarded by a once_flag, the
 * first time a call finds $DISPLAY set. If any entry is missing, every call answers false. IO
 * error handlers are set before the query, so a lost server makes the call return false instead of
 * ending the process.
 */
#include "platform/linux/key_state_linux.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <utility>

#include "platform/linux/loaded_library.h"

namespace zq {

// The entries of Xlib the query calls.
struct LinuxKeyState::Xlib {
  decltype(&XOpenDisplay) open_display = nullptr;
  decltype(&XCloseDisplay) close_display = nullptr;
  decltype(&XSetIOErrorHandler) set_io_error_handler = nullptr;
  decltype(&XSetIOErrorExitHandler) set_io_error_exit_handler = nullptr;
  decltype(&XQueryKeymap) query_keymap = nullptr;
  decltype(&XKeysymToKeycode) keysym_to_keycode = nullptr;
};

namespace {

bool IsDown(decltype(&XKeysymToKeycode) keycode_of, Display* display, const char keymap[32], KeySym symbol) {
  const KeyCode code = keycode_of(display, symbol);
  // The keymap holds one bit per keycode, low bit first in each byte. For keycode 37 that is byte
  // 4, bit 5. A code of 0 means the symbol has no key.
  return code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
}

// Xlib ends the process when the server goes away mid-query, unless the exit
// is handed to a handler of ours. The connection is then left as it is:
// nothing more may be asked of it.
void NoteLostConnection(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

int IgnoreIOError(Display*) { return 0; }

}  // namespace

LinuxKeyState::LinuxKeyState(std::string library) : library_(std::move(library)) {}

LinuxKeyState::~LinuxKeyState() = default;

bool LinuxKeyState::IsControlKeyDown() {
  const char* name = std::getenv("DISPLAY");
  // Returns before anything is loaded, so a process without a display never opens Xlib.
  if (name == nullptr || *name == '\0') return false;
  std::call_once(loaded_, [this] {
    const LoadedLibrary library(library_);
    auto xlib = std::make_unique<Xlib>();
    if (library.Find("XOpenDisplay", xlib->open_display) && library.Find("XCloseDisplay", xlib->close_display) &&
        library.Find("XSetIOErrorHandler", xlib->set_io_error_handler) &&
        library.Find("XSetIOErrorExitHandler", xlib->set_io_error_exit_handler) &&
        library.Find("XQueryKeymap", xlib->query_keymap) &&
        library.Find("XKeysymToKeycode", xlib->keysym_to_keycode)) {
      xlib_ = std::move(xlib);
    }
  });
  if (!xlib_) return false;
  const Xlib& xlib = *xlib_;
  Display* display = xlib.open_display(name);
  if (display == nullptr) return false;
  // Both handlers are set before the first request on the display, so a failure during the keymap
  // query only sets `lost`.
  xlib.set_io_error_handler(IgnoreIOError);
  bool lost = false;
  xlib.set_io_error_exit_handler(display, NoteLostConnection, &lost);
  // Zeroed so that no key reads as held if the query fills nothing.
  char keymap[32] = {};
  xlib.query_keymap(display, keymap);
  const bool down = !lost && (IsDown(xlib.keysym_to_keycode, display, keymap, XK_Control_L) ||
                              IsDown(xlib.keysym_to_keycode, display, keymap, XK_Control_R));
  // After a lost connection the display is deliberately not closed, and the answer is false.
  if (lost) return false;
  xlib.close_display(display);
  return down;
}

}  // namespace zq
