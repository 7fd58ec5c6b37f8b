// Sets up the crash reporter library as the host does, then, as the
// argument says:
//   segv   writes through a null pointer
//   abort  calls abort()
//   wait   prints "ready" and waits for the end of its input (or a kill)
//   run    prints "ready" and exits with status 0
// The library is loaded from ZQ_BUG_HANDLER_PATH; status 3 when it cannot be.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "base/utf16.h"
#include "platform/linux/crash_reporter_linux.h"
#include "tests/crash/crash_victim.h"

namespace zq {
namespace {

// Out of line, and hidden from the sanitizers, so that the fault is a real
// SIGSEGV in a frame of this name.
__attribute__((noinline, no_sanitize("address", "undefined"))) void CrashBySegv() {
  volatile int* volatile target = nullptr;
  *target = 1;
}

__attribute__((noinline)) void CrashByAbort() { abort(); }

void SayReady() {
  puts(kVictimReady);
  fflush(stdout);
}

__attribute__((noinline)) void WaitToBeKilled() {
  SayReady();
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
}

int VictimMain(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: zq_crash_victim segv|abort|wait|run\n", stderr);
    return 2;
  }
  LinuxCrashReporter reporter({ZQ_BUG_HANDLER_PATH});
  if (!reporter.loaded()) return 3;
  const char* temp = getenv("TMPDIR");
  reporter.SetBugReportRootDir(Utf8ToWide(std::string(temp && *temp ? temp : "/tmp") +
                                          "/Quorrel Network/zq_ext_chrome/"));
  reporter.SetPeerID(kVictimPeerId);
  reporter.InitBugHandler(u"native messaging host", 0, 0, u"zq_ext_chrome", kVictimVersion);
  reporter.SetReportShowMode(1);

  const std::string mode = argv[1];
  if (mode == "segv") CrashBySegv();
  if (mode == "abort") CrashByAbort();
  if (mode == "wait") WaitToBeKilled();
  if (mode == "run") SayReady();
  return 0;
}

}  // namespace
}  // namespace zq

int main(int argc, char** argv) { return zq::VictimMain(argc, argv); }
