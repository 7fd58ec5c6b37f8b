#ifndef ZQ_PLATFORM_WIN_KEY_STATE_WIN_H_
#define ZQ_PLATFORM_WIN_KEY_STATE_WIN_H_

#include "platform/key_state.h"

namespace zq {

// GetKeyState of the left and right Control keys, as the calling thread's
// input state has them.
class WinKeyState : public KeyState {
 public:
  bool IsControlKeyDown() override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_KEY_STATE_WIN_H_
