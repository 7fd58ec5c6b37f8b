// A Windows program that sets up ZQBugHandler.dll, from its own folder, as
// the host does at start-up and then faults.
//   crash_victim_win.exe FOLDER [MODE]
// FOLDER is the report folder. MODE:
//   (none)       an access violation on the main thread
//   loader-lock  the same while another thread holds the loader lock; that
//                thread lets it go once the text report is complete and
//                closed, or after a bound, and prints first
//                "text report before the dump: yes" or "... no"
//   heap-lock    the same with the process heap's lock held
//   stack-overflow  the main thread overflows its stack, having printed
//                "stack kept for the handler: N", its stack guarantee
// Exits with 3 when the library or one of its entries is missing, so that a
// test tells that apart from the crash.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bug_handler/bug_handler_abi.h"

namespace {

// How long the lock holder waits for the text report: far longer than
// writing it takes, short of the test's limit on the whole run.
constexpr int kReportWaitMs = 20000;
constexpr int kPollMs = 10;

const wchar_t* report_folder = nullptr;
HANDLE lock_held = nullptr;

// True when FOLDER holds a text report, complete: it has content and no
// one has it open any longer (the reporter writes it unshared).
bool TextReportComplete() {
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW((std::wstring(report_folder) + L"*.txt").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return false;
  FindClose(listing);
  HANDLE file = CreateFileW((std::wstring(report_folder) + found.cFileName).c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  CloseHandle(file);
  return size.QuadPart > 0;
}

using LdrLock = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
using LdrUnlock = LONG(NTAPI*)(ULONG, ULONG_PTR);
ULONG_PTR loader_cookie = 0;

template <typename Function>
Function NtdllEntry(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

bool LockLoader() {
  const auto lock = NtdllEntry<LdrLock>("LdrLockLoaderLock");
  return lock != nullptr && lock(0, nullptr, &loader_cookie) == 0;
}
void UnlockLoader() { NtdllEntry<LdrUnlock>("LdrUnlockLoaderLock")(0, loader_cookie); }
bool LockHeap() { return HeapLock(GetProcessHeap()) != 0; }
void UnlockHeap() { HeapUnlock(GetProcessHeap()); }

bool (*lock)() = nullptr;
void (*unlock)() = nullptr;

// Holds the lock until the text report is complete, or the bound.
DWORD WINAPI HoldLock(void*) {
  if (!lock()) ExitProcess(4);
  SetEvent(lock_held);
  bool complete = false;
  for (int waited = 0; !complete && waited < kReportWaitMs; waited += kPollMs) {
    complete = TextReportComplete();
    if (!complete) Sleep(kPollMs);
  }
  const char* line = complete ? "text report before the dump: yes\r\n" : "text report before the dump: no\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  unlock();
  return 0;
}

// Calls itself with a page of stack each time, to the end of the stack. The
// bound is never reached; it only tells the compiler that the recursion
// ends.
int Overflow(unsigned depth) {
  volatile char page[4096];
  page[depth % sizeof page] = static_cast<char>(depth);
  if (depth == 0xFFFFFFFF) return 0;
  return Overflow(depth + 1) + page[(depth * 7) % sizeof page];
}

const zq_char16* Units(const wchar_t* text) { return reinterpret_cast<const zq_char16*>(text); }

template <typename Function>
Function Entry(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2 || argc > 3) return 2;
  const std::wstring mode = argc == 3 ? argv[2] : L"";
  if (mode == L"loader-lock") {
    lock = LockLoader;
    unlock = UnlockLoader;
  } else if (mode == L"heap-lock") {
    lock = LockHeap;
    unlock = UnlockHeap;
  } else if (mode != L"" && mode != L"stack-overflow") {
    return 2;
  }
  report_folder = argv[1];
  wchar_t own_path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own_path, MAX_PATH);
  std::wstring library_path(own_path, length);
  library_path = library_path.substr(0, library_path.find_last_of(L'\\') + 1) + L"ZQBugHandler.dll";
  const HMODULE library = LoadLibraryW(library_path.c_str());
  if (library == nullptr) return 3;
  const auto set_folder = Entry<zq_set_bug_report_root_dir_fn>(library, ZQ_SET_BUG_REPORT_ROOT_DIR);
  const auto set_peer_id = Entry<zq_set_peer_id_fn>(library, ZQ_SET_PEER_ID);
  const auto init = Entry<zq_init_bug_handler_fn>(library, ZQ_INIT_BUG_HANDLER);
  const auto show_mode = Entry<zq_set_report_show_mode_fn>(library, ZQ_SET_REPORT_SHOW_MODE);
  if (set_folder == nullptr || set_peer_id == nullptr || init == nullptr || show_mode == nullptr) return 3;
  const int results[] = {
      set_folder(Units(argv[1])),
      set_peer_id("0123456789ABCDEF"),
      init(Units(L"native messaging host"), 0, 0, Units(L"zq_ext_chrome"), Units(L"1.0.0.7")),
      show_mode(1),
  };
  std::printf("set-up: %d %d %d %d\n", results[0], results[1], results[2], results[3]);
  std::fflush(stdout);
  if (lock != nullptr) {
    lock_held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (CreateThread(nullptr, 0, HoldLock, nullptr, 0, nullptr) == nullptr) return 4;
    WaitForSingleObject(lock_held, INFINITE);
  }
  if (mode == L"stack-overflow") {
    // Asked with 0, the guarantee is told and left as it is.
    ULONG kept = 0;
    SetThreadStackGuarantee(&kept);
    std::printf("stack kept for the handler: %lu\n", kept);
    std::fflush(stdout);
    return Overflow(0);
  }
  // Read through a volatile pointer, so that the compiler cannot see the
  // null and put a trap of its own in place of the fault.
  volatile int* volatile target = nullptr;
  *target = 1;
  return 0;
}
