#include "platform/linux/key_state_linux.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace zq {
namespace {

bool IsDown(Display* display, const char keymap[32], KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  return code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
}

// Xlib ends the process when the server goes away mid-query, unless the exit
// is handed to a handler of ours. The connection is then left as it is:
// nothing more may be asked of it.
void NoteLostConnection(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

int IgnoreIOError(Display*) { return 0; }

}  // namespace

bool LinuxKeyState::IsControlKeyDown() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return false;
  XSetIOErrorHandler(IgnoreIOError);
  bool lost = false;
  XSetIOErrorExitHandler(display, NoteLostConnection, &lost);
  char keymap[32] = {};
  XQueryKeymap(display, keymap);
  const bool down = !lost && (IsDown(display, keymap, XK_Control_L) || IsDown(display, keymap, XK_Control_R));
  if (lost) return false;
  XCloseDisplay(display);
  return down;
}

}  // namespace zq
