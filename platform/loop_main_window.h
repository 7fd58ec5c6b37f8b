// The main window of a platform without windows: a message queue of the
// main thread, with the main window's close and destruction as messages on
// it. Keeps the order of the windowed host: the view's creation runs inside
// Create, and the close it posts is handled by Run.
#ifndef ZQ_PLATFORM_LOOP_MAIN_WINDOW_H_
#define ZQ_PLATFORM_LOOP_MAIN_WINDOW_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/main_window.h"

namespace zq {

class LoopMainWindow : public MainWindow {
 public:
  bool Create(Handlers handlers) override;
  void PostClose() override;
  void PostQuit(int exit_code) override;
  int Run() override;

 private:
  using Message = std::function<void()>;

  void Post(Message message);

  Handlers handlers_;
  bool created_ = false;  // main thread only
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Message> queue_;
  bool quit_ = false;
  int exit_code_ = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LOOP_MAIN_WINDOW_H_
