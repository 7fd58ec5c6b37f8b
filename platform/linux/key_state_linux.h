#ifndef ZQ_PLATFORM_LINUX_KEY_STATE_LINUX_H_
#define ZQ_PLATFORM_LINUX_KEY_STATE_LINUX_H_

#include "platform/key_state.h"

namespace zq {

// Asks the X server named by $DISPLAY for its keymap, over a connection
// opened for the one query.
class LinuxKeyState : public KeyState {
 public:
  bool IsControlKeyDown() override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_KEY_STATE_LINUX_H_
