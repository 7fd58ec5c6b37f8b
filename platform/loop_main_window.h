// A window-message queue of the main thread. Windows post messages to it
// from any thread; Run handles them in order until a quit message.
#ifndef ZQ_PLATFORM_MESSAGE_LOOP_H_
#define ZQ_PLATFORM_MESSAGE_LOOP_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace zq {

class MessageLoop {
 public:
  using Message = std::function<void()>;

  // Thread-safe.
  void Post(Message message);
  void PostQuit(int exit_code);

  // Handles posted messages on the calling thread until a quit message;
  // returns its exit code.
  int Run();

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Message> queue_;
  bool quit_ = false;
  int exit_code_ = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_MESSAGE_LOOP_H_
