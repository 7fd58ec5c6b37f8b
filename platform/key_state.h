// Whether keys are held down at this moment.
#ifndef ZQ_PLATFORM_KEY_STATE_H_
#define ZQ_PLATFORM_KEY_STATE_H_

namespace zq {

class KeyState {
 public:
  virtual ~KeyState() = default;
  // True while the left or the right Control key is down. Without a display
  // to ask, no key is held.
  virtual bool IsControlKeyDown() = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_KEY_STATE_H_
