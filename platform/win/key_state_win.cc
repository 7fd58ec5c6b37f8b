/*
 * Control counts as down when either Control key's GetKeyState value has its high bit set.
 */
#include "platform/win/key_state_win.h"

#include <windows.h>

namespace zq {

bool WinKeyState::IsControlKeyDown() {
  return (GetKeyState(VK_LCONTROL) & 0x8000) != 0 || (GetKeyState(VK_RCONTROL) & 0x8000) != 0;
}

}  // namespace zq
