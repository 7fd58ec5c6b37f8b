// The host with a crash trigger, for tests only: the shipped executable has
// no such thing. Once $TMPDIR/crash-now holds "segv" or "abort", the host
// crashes that way from a thread of its own while its conversation goes on.
#include <unistd.h>

#include <cstdlib>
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

void WaitForTheTrigger(std::string trigger) {
  for (;;) {
    std::string how;
    std::ifstream(trigger) >> how;
    if (how == "segv") CrashHostBySegv();
    if (how == "abort") CrashHostByAbort();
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
