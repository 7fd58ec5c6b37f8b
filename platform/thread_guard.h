// Readies a thread the host starts for the crash reporter. Signal handlers
// run on the stack of the thread that faults, so a thread that overflows
// its own stack can only be reported from a stack set aside beforehand, and
// each thread needs its own. Made first thing in a thread's function, on
// that thread, and kept until the function returns. The main thread's is
// the crash reporter's own.
#ifndef ZQ_PLATFORM_THREAD_GUARD_H_
#define ZQ_PLATFORM_THREAD_GUARD_H_

#include <cstddef>

namespace zq {

class ThreadGuard {
 public:
  // The stack set aside for handlers: as much as the crash reporter takes
  // for the main thread.
  static constexpr size_t kHandlerStackSize = 128 * 1024;

  // Sets aside kHandlerStackSize for signal handlers or, on Windows, for
  // the handling of a stack overflow, and names the calling thread `name`
  // (up to 15 characters), which crash reports and debuggers show. What
  // fails is done without: the thread runs as it would have.
  explicit ThreadGuard(const char* name);
  // Puts back the handler stack the thread had before and frees this one.
  ~ThreadGuard();
  ThreadGuard(const ThreadGuard&) = delete;
  ThreadGuard& operator=(const ThreadGuard&) = delete;

 private:
  // The memory of the handler stack, guard page included; null when none
  // was set aside.
  void* mapping_ = nullptr;
  size_t mapping_size_ = 0;
  // The handler stack there was before.
  void* previous_stack_ = nullptr;
  size_t previous_size_ = 0;
  int previous_flags_ = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_THREAD_GUARD_H_
