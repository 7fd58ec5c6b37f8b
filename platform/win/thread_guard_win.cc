#include "platform/thread_guard.h"

#include <windows.h>

#include <string>

namespace zq {
namespace {

// Windows 10 (1607) and later; looked up, so that older systems run the
// thread unnamed.
using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

void NameThisThread(const char* name) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto set_description = reinterpret_cast<SetThreadDescriptionFunction>(
      reinterpret_cast<void*>(kernel != nullptr ? GetProcAddress(kernel, "SetThreadDescription") : nullptr));
  if (set_description == nullptr || name == nullptr) return;
  const std::wstring wide(name, name + std::char_traits<char>::length(name));  // names are ASCII
  set_description(GetCurrentThread(), wide.c_str());
}

}  // namespace

// After a stack overflow, Windows leaves the faulting thread only a few
// pages to handle the exception in, too few to write a report; the
// guarantee keeps more back. It goes with the thread, as does the name,
// which debuggers and dumps show.
ThreadGuard::ThreadGuard(const char* name) {
  ULONG size = static_cast<ULONG>(kHandlerStackSize);
  SetThreadStackGuarantee(&size);
  NameThisThread(name);
}

ThreadGuard::~ThreadGuard() = default;

}  // namespace zq
