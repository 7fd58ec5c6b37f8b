// The host with a crash trigger, for tests only: the shipped executable has
// no such thing. Once $TMPDIR/crash-now holds "segv" or "abort", the host
// crashes that way from a thread of its own while its conversation goes on;
// "overflow-reader" makes the reader thread run out of stack instead.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/host_main.h"

namespace zq {
namespace {

__attribute__((noinline, no_sanitize("address", "undefined"))) void CrashHostBySegv() {
  volatile int* volatile target = nullptr;
  *target = 1;
}

__attribute__((noinline)) void CrashHostByAbort() { abort(); }

// Never cleared; read at every level, so that the compiler can neither see
// the recursion end nor turn it into a loop.
volatile bool g_deeper = true;

// Recurses until the thread's stack runs out.
__attribute__((noinline, no_sanitize("address"))) unsigned OverflowTheStack(unsigned depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (!g_deeper) return frame[0];
  return OverflowTheStack(depth + 1) + static_cast<unsigned char>(frame[0]);
}

// Runs on the thread the signal is sent to, on that thread's own stack.
void OverflowOnThisThread(int) { OverflowTheStack(0); }

// The thread of the host named `name`; 0 when there is none.
pid_t ThreadNamed(const std::string& name) {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) return static_cast<pid_t>(std::stol(task.path().filename().string()));
  }
  return 0;
}

void OverflowTheReaderThread() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OverflowOnThisThread;  // not SA_ONSTACK: on the reader's stack
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR2, &action, nullptr);
  const pid_t reader = ThreadNamed("zq-reader");
  if (reader != 0) syscall(SYS_tgkill, getpid(), reader, SIGUSR2);
}

void WaitForTheTrigger(std::string trigger) {
  for (;;) {
    std::string how;
    std::ifstream(trigger) >> how;
    if (how == "segv") CrashHostBySegv();
    if (how == "abort") CrashHostByAbort();
    if (how == "overflow-reader") {
      OverflowTheReaderThread();
      return;
    }
    usleep(10000);
  }
}

}  // namespace
}  // namespace zq

int main() {
  const char* temp = std::getenv("TMPDIR");
  std::thread(zq::WaitForTheTrigger, std::string(temp ? temp : "/tmp") + "/crash-now").detach();
  return zq::HostMain();
}
