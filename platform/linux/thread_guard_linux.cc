#include "platform/thread_guard.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace zq {

ThreadGuard::ThreadGuard(const char* name) {
  char short_name[16];
  strncpy(short_name, name, sizeof short_name - 1);
  short_name[sizeof short_name - 1] = '\0';
  pthread_setname_np(pthread_self(), short_name);

  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t size = page + kHandlerStackSize;
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  // A guard page below, so that a handler that runs over faults instead of
  // writing into whatever lies there.
  if (mprotect(memory, page, PROT_NONE) != 0) {
    munmap(memory, size);
    return;
  }
  stack_t stack;
  memset(&stack, 0, sizeof stack);
  stack.ss_sp = static_cast<char*>(memory) + page;
  stack.ss_size = kHandlerStackSize;
  stack_t previous;
  if (sigaltstack(&stack, &previous) != 0) {
    munmap(memory, size);
    return;
  }
  mapping_ = memory;
  mapping_size_ = size;
  previous_stack_ = previous.ss_sp;
  previous_size_ = previous.ss_size;
  previous_flags_ = previous.ss_flags;
}

ThreadGuard::~ThreadGuard() {
  if (mapping_ == nullptr) return;
  stack_t previous;
  memset(&previous, 0, sizeof previous);
  previous.ss_sp = previous_stack_;
  previous.ss_size = previous_size_;
  previous.ss_flags = previous_flags_ & SS_DISABLE;
  // A stack still in place must stay mapped (it cannot be, outside a
  // handler, but a leak is the safe side).
  if (sigaltstack(&previous, nullptr) == 0) munmap(mapping_, mapping_size_);
}

}  // namespace zq
