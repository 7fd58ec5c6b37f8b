// A program started on Windows inherits only its own handles: the pipes
// another thread made inheritable for a program it starts at the same
// moment stay out of it, so that program's reader still sees its end.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/child_process.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

TEST(ChildProcessWinTest, InheritsNoPipeOfAnotherProgram) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));

  HostTree tree;
  ChildLaunch launch;
  launch.program = SystemPath(ZQ_CHILD_PATH);
  launch.stderr_path = kNullDevice;
  const auto child = ChildProcess::Start(launch);  // runs until its input ends
  ASSERT_TRUE(child);

  // The other program went: its pipe ends once the last writer is gone.
  // Asked without blocking, for a while, so that a fault fails instead of
  // hanging the run.
  CloseHandle(write_end);
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    ended = !PeekNamedPipe(read_end, nullptr, 0, nullptr, nullptr, nullptr) && GetLastError() == ERROR_BROKEN_PIPE;
    if (!ended) Sleep(10);
  }
  EXPECT_TRUE(ended) << "the child holds the other program's pipe";
  CloseHandle(read_end);

  child->CloseInput();
  EXPECT_TRUE(child->Wait(60000));
}

}  // namespace
}  // namespace zq
