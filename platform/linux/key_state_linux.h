#ifndef ZQ_PLATFORM_LINUX_KEY_STATE_LINUX_H_
#define ZQ_PLATFORM_LINUX_KEY_STATE_LINUX_H_

#include <memory>
#include <mutex>
#include <string>

#include "platform/key_state.h"

namespace zq {

// Asks the X server named by $DISPLAY for its keymap, over a connection
// opened for the one query. Xlib is opened by its soname at the first query
// made with $DISPLAY set; without it, no key is held. Thread-safe.
class LinuxKeyState : public KeyState {
 public:
  static constexpr char kLibraryName[] = "libX11.so.6";

  // `library`: the soname or path to open (tests name one that cannot load).
  explicit LinuxKeyState(std::string library = kLibraryName);
  ~LinuxKeyState() override;

  bool IsControlKeyDown() override;

 private:
  struct Xlib;

  std::string library_;
  std::once_flag loaded_;
  // Null until loaded, and when the library or an entry is missing.
  std::unique_ptr<const Xlib> xlib_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_KEY_STATE_LINUX_H_
