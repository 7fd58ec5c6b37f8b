// The text of one crash report. Async-signal-safe: no allocation, no stdio,
// no locale; static buffers, so one writer at a time.
#ifndef ZQ_BUG_HANDLER_LINUX_CRASH_REPORT_H_
#define ZQ_BUG_HANDLER_LINUX_CRASH_REPORT_H_

#include <signal.h>
#include <sys/types.h>

#include <cstdint>

namespace zq {

// Who crashed, known before the crash. UTF-8, NUL-terminated, no line
// breaks.
struct CrashIdentity {
  const char* application;
  const char* description;
  const char* version;
  const char* peer_id;
};

// What happened.
struct CrashEvent {
  int signal;
  const siginfo_t* info;
  void* context;  // the handler's ucontext_t: the backtrace starts there
  int64_t unix_seconds;
  pid_t pid;
  pid_t tid;  // the thread the signal was delivered to
};

// Writes the report to `fd`: the time, the identity, the signal with its
// code, fault address and sender, the thread with its name, a backtrace with
// symbol names where the ELF symbol tables have them, and the loaded files
// with their base addresses. False when a write failed.
bool WriteCrashReport(int fd, const CrashIdentity& identity, const CrashEvent& event);

// "SIGSEGV" and the like for the signals the handler takes; "signal" for
// any other.
const char* SignalName(int signal);

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_LINUX_CRASH_REPORT_H_
