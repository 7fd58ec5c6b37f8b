// The host's hidden main window with its child view, and the message loop
// of the thread that creates them. Nothing is ever shown. One per process,
// used on the main thread only unless a method says otherwise.
#ifndef ZQ_PLATFORM_MAIN_WINDOW_H_
#define ZQ_PLATFORM_MAIN_WINDOW_H_

#include <functional>
#include <memory>

namespace zq {

class MainWindow {
 public:
  // What the window's owner does at two moments of its life. Both run on
  // the main thread.
  struct Handlers {
    // Inside the creation of the view, itself inside the creation of the
    // main window. False fails both creations.
    std::function<bool()> on_view_create;
    // When the main window is destroyed, after a close request. Not called
    // for a window whose creation failed.
    std::function<void()> on_destroy;
  };

  virtual ~MainWindow() = default;

  // Creates the main window hidden and, inside its creation, the view.
  // Returns once both creations are over; false when either failed.
  virtual bool Create(Handlers handlers) = 0;

  // Thread-safe: posts a close request to the main window; the loop then
  // destroys it.
  virtual void PostClose() = 0;

  // Posts the quit message that ends Run with `exit_code`.
  virtual void PostQuit(int exit_code) = 0;

  // Handles the thread's messages until the quit message; returns its code.
  virtual int Run() = 0;
};

// Holds what the main thread set up for COM and windows until it goes.
class MainThreadScope {
 public:
  virtual ~MainThreadScope() = default;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_MAIN_WINDOW_H_
