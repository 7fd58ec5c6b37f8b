// libZQBugHandler.so: the four entries of bug_handler/bug_handler_abi.h and the
// fatal-signal handler they install. Everything the handler needs is made
// ready in ZQ_InitBugHandler, in normal context; the handler itself only
// uses async-signal-safe calls and static storage.

#define UNW_LOCAL_ONLY
#include <fcntl.h>
#include <libunwind.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bug_handler/bug_handler_abi.h"
#include "bug_handler/fixed_text.h"
#include "bug_handler/linux/crash_report.h"
#include "bug_handler/linux/report_file.h"
#include "bug_handler/linux/report_folder.h"
#include "bug_handler/linux/report_pruner.h"
#include "bug_handler/linux/write_all.h"
#include "bug_handler/report_name.h"

#define ZQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace zq {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};
constexpr size_t kAlternateStackSize = 128 * 1024;
constexpr size_t kMaxPrefixLength = 64;
// How long a second crashing thread waits for the first one's report.
constexpr int kWaitRounds = 1000;
constexpr long kWaitRoundNs = 10 * 1000 * 1000;

// Set before the handlers are installed, only read afterwards.
struct HandlerState {
  char folder[PATH_MAX];  // UTF-8, ends in "/"
  char peer_id[64];
  char description[256];
  char application[256];
  char version[256];
  char prefix[kMaxPrefixLength + 1];  // the application, made fit for file names
  int folder_fd;
  bool initialized;
};

HandlerState g_state;
int g_show_mode;
// The thread that is writing a report; 0 while none is.
pid_t g_reporting_tid;

// Converts NUL-terminated UTF-16 to UTF-8 in `out` (unpaired surrogates
// become U+FFFD). Unless `keep_controls`, control characters become "?", so
// that no text can add lines of its own to a report. False when the text
// had to be cut at a character boundary to fit.
bool ToUtf8(const zq_char16* text, char* out, size_t capacity, bool keep_controls) {
  size_t length = 0;
  bool fits = true;
  for (size_t i = 0; text[i] != 0;) {
    uint32_t c = text[i++];
    if (c >= 0xD800 && c < 0xDC00 && text[i] >= 0xDC00 && text[i] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00u);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (!keep_controls && (c < 0x20 || c == 0x7F)) c = '?';
    char bytes[4];
    size_t n = 0;
    if (c < 0x80) {
      bytes[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      bytes[n++] = static_cast<char>(0xC0 | c >> 6);
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes[n++] = static_cast<char>(0xE0 | c >> 12);
      bytes[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes[n++] = static_cast<char>(0xF0 | c >> 18);
      bytes[n++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    if (length + n >= capacity) {
      fits = false;
      break;
    }
    memcpy(out + length, bytes, n);
    length += n;
  }
  out[length] = '\0';
  return fits;
}

// The application's name as the start of report names: ASCII letters,
// digits, ".", "_" and "-" stay, anything else becomes "_".
void MakePrefix(const char* application, char (&prefix)[kMaxPrefixLength + 1]) {
  size_t length = 0;
  for (; application[length] != '\0' && length < kMaxPrefixLength; ++length) {
    const char c = application[length];
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
    prefix[length] = kept ? c : '_';
  }
  prefix[length] = '\0';
  if (length == 0) strcpy(prefix, "report");
}

// Signals are taken on an alternate stack, so that a stack overflow can be
// reported too. One stack per thread: this one is the calling thread's. An
// alternate stack that is already there and large enough (a sanitizer's)
// is kept.
void EnsureAlternateStack() {
  stack_t current;
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
      current.ss_size >= kAlternateStackSize) {
    return;
  }
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* memory = mmap(nullptr, page + kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  // A guard page below stops the handler itself from running over.
  mprotect(memory, page, PROT_NONE);
  stack_t stack;
  memset(&stack, 0, sizeof stack);
  stack.ss_sp = static_cast<char*>(memory) + page;
  stack.ss_size = kAlternateStackSize;
  if (sigaltstack(&stack, nullptr) != 0) munmap(memory, page + kAlternateStackSize);
}

// The unwinder sets itself up on its first use; that first use must not
// happen inside the handler. Stepping sets it up; looking a name up keeps
// nothing (each lookup maps the file it reads, which would cost every
// start of the host a few hundred microseconds), so none is made here.
void PrewarmUnwinder() {
  unw_context_t context;
  unw_cursor_t cursor;
  if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) return;
  int frames = 0;
  while (++frames < 8 && unw_step(&cursor) > 0) {
  }
}

void AnnounceReport(int signal, const char* name, bool complete) {
  static char line[PATH_MAX + NAME_MAX + 256];
  FixedText text(line, sizeof line);
  text.Add(g_state.application).Add(": crashed by ").Add(SignalName(signal));
  text.Add(complete ? "; report written to " : "; report cut short in ").Add(g_state.folder).Add(name).Add('\n');
  WriteAll(STDERR_FILENO, text);
}

void WriteReport(int signal, const siginfo_t* info, void* context, pid_t tid) {
  timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) now.tv_sec = 0;
  const pid_t pid = getpid();
  char name_buffer[NAME_MAX + 1];
  FixedText name(name_buffer, sizeof name_buffer);
  const int fd = CreateReportFile(g_state.folder_fd, g_state.prefix, CivilTimeFromUnix(now.tv_sec),
                                  static_cast<uint64_t>(pid), name);
  if (fd < 0) return;
  const CrashIdentity identity{g_state.application, g_state.description, g_state.version, g_state.peer_id};
  const CrashEvent event{signal, info, context, static_cast<int64_t>(now.tv_sec), pid, tid};
  const bool complete = WriteCrashReport(fd, identity, event);
  close(fd);
  PruneReports(g_state.folder_fd, g_state.prefix, ZQ_MAX_REPORTS);
  if (__atomic_load_n(&g_show_mode, __ATOMIC_RELAXED) == 1) AnnounceReport(signal, name.c_str(), complete);
}

// Ends the process by `signal` with its default action, as if no handler
// had been there, so that the parent and the shell see the real cause.
void DieBy(int signal, pid_t tid) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  syscall(SYS_tgkill, getpid(), tid, signal);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const auto tid = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t reporting = 0;
  if (__atomic_compare_exchange_n(&g_reporting_tid, &reporting, tid, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    WriteReport(signal, info, context, tid);
  } else if (reporting != tid) {
    // Another thread crashed first and ends the process when its report is
    // written; one that hangs is not waited for long.
    const timespec round{0, kWaitRoundNs};
    for (int i = 0; i < kWaitRounds; ++i) nanosleep(&round, nullptr);
  }
  // A crash while writing the report comes here at once: no second report.
  DieBy(signal, tid);
  errno = saved_errno;
}

int InstallHandlers() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  int result = ZQ_BUG_HANDLER_OK;
  for (const int signal : kFatalSignals) {
    // AddressSanitizer can keep a signal to itself (handle_segv=2 and the
    // like): its sigaction then succeeds without changing anything.
    struct sigaction now;
    if (sigaction(signal, &action, nullptr) != 0 || sigaction(signal, nullptr, &now) != 0 ||
        (now.sa_flags & SA_SIGINFO) == 0 || now.sa_sigaction != OnFatalSignal) {
      result = ZQ_BUG_HANDLER_NOT_INSTALLED;
    }
  }
  return result;
}

}  // namespace
}  // namespace zq

using zq::g_state;

ZQ_EXPORT int ZQ_SetBugReportRootDir(const zq_char16* path) {
  if (g_state.initialized) return ZQ_BUG_HANDLER_TOO_LATE;
  g_state.folder[0] = '\0';
  // One byte is kept for the "/" that may have to be added.
  char folder[sizeof g_state.folder - 1];
  if (path == nullptr || !zq::ToUtf8(path, folder, sizeof folder, true) || folder[0] != '/') {
    return ZQ_BUG_HANDLER_BAD_ARGUMENT;
  }
  const size_t length = strlen(folder);
  memcpy(g_state.folder, folder, length);
  g_state.folder[length] = '\0';
  if (folder[length - 1] != '/') strcat(g_state.folder, "/");
  return ZQ_BUG_HANDLER_OK;
}

ZQ_EXPORT int ZQ_SetPeerID(const char* peer_id) {
  if (g_state.initialized) return ZQ_BUG_HANDLER_TOO_LATE;
  g_state.peer_id[0] = '\0';
  if (peer_id == nullptr || strlen(peer_id) >= sizeof g_state.peer_id) return ZQ_BUG_HANDLER_BAD_ARGUMENT;
  size_t length = 0;
  for (; peer_id[length] != '\0'; ++length) {
    const char c = peer_id[length];
    g_state.peer_id[length] = c > ' ' && c < 0x7F ? c : '?';
  }
  g_state.peer_id[length] = '\0';
  return ZQ_BUG_HANDLER_OK;
}

ZQ_EXPORT int ZQ_InitBugHandler(const zq_char16* description, int /*reserved1*/, int /*reserved2*/,
                                const zq_char16* app_name, const zq_char16* version) {
  if (g_state.initialized) return ZQ_BUG_HANDLER_TOO_LATE;
  const zq_char16 kEmpty[] = {0};
  // Over-long texts are cut: the report is still worth having.
  zq::ToUtf8(description ? description : kEmpty, g_state.description, sizeof g_state.description, false);
  zq::ToUtf8(app_name ? app_name : kEmpty, g_state.application, sizeof g_state.application, false);
  zq::ToUtf8(version ? version : kEmpty, g_state.version, sizeof g_state.version, false);
  zq::MakePrefix(g_state.application, g_state.prefix);
  if (g_state.folder[0] == '\0') return ZQ_BUG_HANDLER_NO_FOLDER;
  g_state.folder_fd = zq::OpenReportFolder(g_state.folder);
  if (g_state.folder_fd < 0) return ZQ_BUG_HANDLER_NO_FOLDER;
  zq::EnsureAlternateStack();
  zq::PrewarmUnwinder();
  zq::PruneReports(g_state.folder_fd, g_state.prefix, ZQ_MAX_REPORTS);
  g_state.initialized = true;
  return zq::InstallHandlers();
}

ZQ_EXPORT int ZQ_SetReportShowMode(int mode) {
  if (mode != 0 && mode != 1) return ZQ_BUG_HANDLER_BAD_ARGUMENT;
  __atomic_store_n(&zq::g_show_mode, mode, __ATOMIC_RELAXED);
  return ZQ_BUG_HANDLER_OK;
}
