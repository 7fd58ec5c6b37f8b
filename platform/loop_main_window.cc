/*
 * Create runs the view creation at once, on the calling thread. PostClose and PostQuit queue work
 * under the mutex, from any thread, and wake Run. Run takes messages one at a time and runs each
 * one outside the lock. It stops after the message that sets quit_ has run.
 */
#include "platform/loop_main_window.h"

#include <utility>

namespace zq {

bool LoopMainWindow::Create(Handlers handlers) {
  handlers_ = std::move(handlers);
  created_ = handlers_.on_view_create();
  return created_;
}

void LoopMainWindow::PostClose() {
  Post([this] {
    // A close that comes twice destroys once.
    if (!created_) return;
    created_ = false;
    if (handlers_.on_destroy) handlers_.on_destroy();
  });
}

void LoopMainWindow::PostQuit(int exit_code) {
  Post([this, exit_code] {
    // Set inside a message, so messages queued before the quit still run and any queued after it
    // are left unrun.
    quit_ = true;
    exit_code_ = exit_code;
  });
}

void LoopMainWindow::Post(Message message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(message));
  }
  posted_.notify_one();
}

int LoopMainWindow::Run() {
  while (!quit_) {
    Message message;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Waits until the queue has a message, then runs it after the lock is dropped, so a message
      // can post more without deadlocking.
      posted_.wait(lock, [this] { return !queue_.empty(); });
      message = std::move(queue_.front());
      queue_.pop_front();
    }
    message();
  }
  return exit_code_;
}

}  // namespace zq
