#include "platform/thread_guard.h"

#include <windows.h>

namespace zq {

// After a stack overflow, Windows leaves the faulting thread only a few
// pages to handle the exception in, too few to write a report; the
// guarantee keeps more back. It goes with the thread.
ThreadGuard::ThreadGuard(const char* /*name*/) {
  ULONG size = static_cast<ULONG>(kHandlerStackSize);
  SetThreadStackGuarantee(&size);
}

ThreadGuard::~ThreadGuard() = default;

}  // namespace zq
