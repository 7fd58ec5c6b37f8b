#include "platform/message_loop.h"

namespace zq {

void MessageLoop::Post(Message message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(message));
  }
  posted_.notify_one();
}

void MessageLoop::PostQuit(int exit_code) {
  Post([this, exit_code] {
    quit_ = true;
    exit_code_ = exit_code;
  });
}

int MessageLoop::Run() {
  while (!quit_) {
    Message message;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      posted_.wait(lock, [this] { return !queue_.empty(); });
      message = std::move(queue_.front());
      queue_.pop_front();
    }
    message();
  }
  return exit_code_;
}

}  // namespace zq
