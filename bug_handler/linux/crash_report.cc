/*
 * Renders one crash report from a signal's siginfo and context into a file, one line at a time.
 * ReportOut fills the static g_line through FixedText and writes each finished line with WriteAll,
 * remembering whether any write failed. WriteCrashReport fixes the order of the sections and loads
 * the module map first, because both the backtrace and the module list read it. Every buffer here,
 * the map included, is static, so two reports must never be written at the same time.
 */
#include "bug_handler/linux/crash_report.h"

#define UNW_LOCAL_ONLY
#include <fcntl.h>
#include <libunwind.h>
#include <unistd.h>

#include <cerrno>

#include "bug_handler/civil_time.h"
#include "bug_handler/fixed_text.h"
#include "bug_handler/linux/module_map.h"
#include "bug_handler/linux/write_all.h"

namespace zq {
namespace {

constexpr int kMaxFrames = 64;

struct CodeName {
  int signal;  // 0: a code any signal can have
  int code;
  const char* name;
};

constexpr CodeName kCodeNames[] = {
    {0, SI_USER, "SI_USER"},         {0, SI_KERNEL, "SI_KERNEL"},       {0, SI_QUEUE, "SI_QUEUE"},
    {0, SI_TKILL, "SI_TKILL"},       {0, SI_TIMER, "SI_TIMER"},         {0, SI_ASYNCIO, "SI_ASYNCIO"},
    {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"}, {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
    {SIGSEGV, SEGV_PKUERR, "SEGV_PKUERR"}, {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},
    {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},    {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},
    {SIGBUS, BUS_MCEERR_AR, "BUS_MCEERR_AR"}, {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},
    {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},    {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
    {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},
    {SIGILL, ILL_PRVREG, "ILL_PRVREG"},    {SIGILL, ILL_COPROC, "ILL_COPROC"},
    {SIGILL, ILL_BADSTK, "ILL_BADSTK"},    {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},
    {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},
    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},    {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},
    {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},    {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
    {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB"},
    {SIGSYS, 1, "SYS_SECCOMP"},  // the kernel's code; glibc has no name for it
};

// Returns the first entry whose code matches and whose signal either matches or is 0; null leaves
// the report with the bare number.
const char* CodeNameOf(int signal, int code) {
  for (const CodeName& entry : kCodeNames) {
    if ((entry.signal == 0 || entry.signal == signal) && entry.code == code) return entry.name;
  }
  return nullptr;
}

// Codes above zero come from the kernel; the others from a process that
// sent the signal, whose pid and uid are then known.
bool SentByProcess(const siginfo_t& info) { return info.si_code <= 0; }

// Only kernel-raised faults of these four signals get an address line; SIGABRT, SIGSYS and any
// signal sent by a process get none.
bool HasFaultAddress(int signal, const siginfo_t& info) {
  return !SentByProcess(info) && info.si_code != SI_KERNEL &&
         (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE);
}

// Static, so writing a report allocates nothing; a report line holds at most 8191 characters, and
// FixedText cuts longer ones.
char g_line[8192];
char g_symbol[1024];
ModuleMap g_modules;

// Writes the report line by line.
class ReportOut {
 public:
  explicit ReportOut(int fd) : fd_(fd), line_(g_line, sizeof g_line) {}

  // Starts a line with a label padded so that the values line up.
  FixedText& Field(const char* label) {
    line_.Add(label).Add(':');
    // Pads to column 15: "time:" gets ten spaces, and "fault address:" (14 characters) gets one.
    for (size_t column = line_.size(); column < 15; ++column) line_.Add(' ');
    return line_;
  }
  FixedText& line() { return line_; }
  void EndLine() {
    line_.Add('\n');
    // WriteAll is called first, so later lines are still written after a failure, while ok_ stays
    // false once any write has failed.
    ok_ = WriteAll(fd_, line_) && ok_;
    line_.Clear();
  }
  bool ok() const { return ok_; }

 private:
  int fd_;
  FixedText line_;
  bool ok_ = true;
};

void WriteTime(FixedText& line, int64_t unix_seconds) {
  const CivilTime time = CivilTimeFromUnix(unix_seconds);
  // Two-digit fields keep their leading zeros, e.g. 2026-01-05 03:07:09 UTC; the year is written
  // signed.
  line.SignedDecimal(time.year).Add('-').Decimal(static_cast<uint64_t>(time.month), 2).Add('-');
  line.Decimal(static_cast<uint64_t>(time.day), 2).Add(' ').Decimal(static_cast<uint64_t>(time.hour), 2);
  line.Add(':').Decimal(static_cast<uint64_t>(time.minute), 2).Add(':');
  line.Decimal(static_cast<uint64_t>(time.second), 2).Add(" UTC");
}

// The name the thread gave itself, from /proc; empty when unknown.
void WriteThreadName(FixedText& line, pid_t tid) {
  FixedTextBuffer<64> path;
  // e.g. tid 1234 gives /proc/self/task/1234/comm, which fits easily in 64 bytes.
  path.Add("/proc/self/task/").Decimal(static_cast<uint64_t>(tid)).Add("/comm");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char name[64];
  ssize_t got;
  do {
    got = read(fd, name, sizeof name);
  } while (got < 0 && errno == EINTR);
  close(fd);
  size_t length = got > 0 ? static_cast<size_t>(got) : 0;
  while (length > 0 && (name[length - 1] == '\n' || name[length - 1] == '\0')) --length;
  line.Add(" (").Add(name, length).Add(')');
}

void WriteSignal(ReportOut& out, const CrashEvent& event) {
  const siginfo_t& info = *event.info;
  out.Field("signal").Decimal(static_cast<uint64_t>(event.signal)).Add(" (").Add(SignalName(event.signal)).Add(')');
  out.EndLine();
  // si_code is signed: negative codes such as SI_TKILL come from a process.
  FixedText& code = out.Field("code").SignedDecimal(info.si_code);
  if (const char* name = CodeNameOf(event.signal, info.si_code)) code.Add(" (").Add(name).Add(')');
  out.EndLine();
  if (HasFaultAddress(event.signal, info)) {
    out.Field("fault address").Hex(reinterpret_cast<uintptr_t>(info.si_addr));
    out.EndLine();
  }
  if (SentByProcess(info)) {
    FixedText& sender = out.Field("sent by").Add("pid ").Decimal(static_cast<uint64_t>(info.si_pid));
    sender.Add(", uid ").Decimal(info.si_uid);
    // e.g. a signal the process sent to itself.
    if (info.si_pid == event.pid) sender.Add(" (this process)");
    out.EndLine();
  }
}

void WriteFrameModule(FixedText& line, uintptr_t address) {
  if (const Module* module = g_modules.Find(address)) {
    // The offset is the address minus the file's base: 0x7f0000001234 in a module based at
    // 0x7f0000000000 shows as +0x1234.
    line.Add("  (").Add(module->path).Add('+').ShortHex(address - module->base).Add(')');
  }
}

void WriteBacktrace(ReportOut& out, void* context) {
  out.line().Add("backtrace:");
  out.EndLine();
  unw_cursor_t cursor;
  // Starts from the handler's ucontext, so frame 0 is the interrupted code; the flag marks that
  // context as a signal frame.
  if (unw_init_local2(&cursor, static_cast<unw_context_t*>(context), UNW_INIT_SIGNAL_FRAME) != 0) {
    out.line().Add("  (cannot unwind)");
    out.EndLine();
    return;
  }
  // The interrupted frame's address is the faulting instruction itself;
  // the others are where a call returns to, which may already be the next
  // function: their module offset is taken one byte back.
  bool exact = true;
  for (int frame = 0; frame < kMaxFrames; ++frame) {
    unw_word_t ip = 0;
    // A zero IP is taken as the end of the stack.
    if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) break;
    FixedText& line = out.line().Add("  #").Decimal(static_cast<uint64_t>(frame));
    // Keeps the columns aligned: "#9  0x..." and "#10 0x...".
    line.Add(frame < 10 ? "  " : " ").Hex(ip);
    unw_word_t offset = 0;
    // A name cut to fit the buffer still helps.
    const int found = unw_get_proc_name(&cursor, g_symbol, sizeof g_symbol, &offset);
    if ((found == 0 || found == -UNW_ENOMEM) && g_symbol[0] != '\0') {
      line.Add("  ").Add(g_symbol).Add('+').ShortHex(offset);
    }
    WriteFrameModule(line, exact ? ip : ip - 1);
    out.EndLine();
    // The frame after a signal frame was interrupted rather than called, so its address is exact
    // again.
    exact = unw_is_signal_frame(&cursor) > 0;
    // Stops at the end of the stack or on an unwind error; kMaxFrames bounds everything else.
    if (unw_step(&cursor) <= 0) break;
  }
}

void WriteModules(ReportOut& out) {
  out.line().Add("modules:");
  out.EndLine();
  for (size_t i = 0; i < g_modules.size(); ++i) {
    out.line().Add("  ").Hex(g_modules.at(i).base).Add("  ").Add(g_modules.at(i).path);
    out.EndLine();
  }
}

}  // namespace

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    case SIGSYS:
      return "SIGSYS";
  }
  // Any other signal gets this generic word.
  return "signal";
}

bool WriteCrashReport(int fd, const CrashIdentity& identity, const CrashEvent& event) {
  ReportOut out(fd);
  // If the load fails, the map is empty: frames lose their module part and the module list has no
  // entries, but the report goes on.
  g_modules.Load();
  out.line().Add("Crash report of ").Add(identity.application);
  out.EndLine();
  WriteTime(out.Field("time"), event.unix_seconds);
  out.EndLine();
  out.Field("application").Add(identity.application);
  out.EndLine();
  out.Field("description").Add(identity.description);
  out.EndLine();
  out.Field("version").Add(identity.version);
  out.EndLine();
  out.Field("peer id").Add(identity.peer_id);
  out.EndLine();
  out.Field("process").Decimal(static_cast<uint64_t>(event.pid));
  out.EndLine();
  WriteThreadName(out.Field("thread").Decimal(static_cast<uint64_t>(event.tid)), event.tid);
  out.EndLine();
  WriteSignal(out, event);
  // An EndLine on an empty line writes a blank line between sections.
  out.EndLine();
  WriteBacktrace(out, event.context);
  out.EndLine();
  WriteModules(out);
  // False if any line's write failed, even when later writes succeeded.
  return out.ok();
}

}  // namespace zq
