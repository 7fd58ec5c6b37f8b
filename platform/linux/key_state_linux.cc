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

}  // namespace

bool LinuxKeyState::IsControlKeyDown() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  // One more try: a local connection is now and then reset while the
  // server accepts it, and a display that is not there fails at once.
  Display* display = XOpenDisplay(name);
  if (display == nullptr) display = XOpenDisplay(name);
  if (display == nullptr) return false;
  char keymap[32] = {};
  XQueryKeymap(display, keymap);
  const bool down = IsDown(display, keymap, XK_Control_L) || IsDown(display, keymap, XK_Control_R);
  XCloseDisplay(display);
  return down;
}

}  // namespace zq
