/*
 * Checks, on a thread of its own, that ThreadGuard raises the stack guarantee to at least
 * kHandlerStackSize and names the thread. The name check is skipped where the system cannot report
 * a name.
 */
#include "platform/thread_guard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

namespace zq {
namespace {

using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);

// The calling thread's name; "(unnamed)" where the system keeps none.
std::wstring CurrentThreadName() {
  const auto get_description = reinterpret_cast<GetThreadDescriptionFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (get_description == nullptr) return L"(unnamed)";
  PWSTR name = nullptr;
  // GetThreadDescription allocates the string, so it is copied and then released with LocalFree.
  if (FAILED(get_description(GetCurrentThread(), &name)) || name == nullptr) return L"(unnamed)";
  const std::wstring copy = name;
  LocalFree(name);
  return copy;
}

TEST(ThreadGuardWinTest, KeepsStackBackForTheHandlerAndNamesTheThread) {
  // The guard acts on its own thread, so the runner's thread keeps its stack guarantee and name.
  std::thread([] {
    const ThreadGuard guard("zq-reader");
    ULONG guarantee = 0;  // asks without changing it
    ASSERT_TRUE(SetThreadStackGuarantee(&guarantee));
    EXPECT_GE(guarantee, ThreadGuard::kHandlerStackSize);
    const std::wstring name = CurrentThreadName();
    if (name == L"(unnamed)") GTEST_SKIP() << "this system keeps no thread names";
    EXPECT_EQ(name, L"zq-reader");
  }).join();
}

}  // namespace
}  // namespace zq
