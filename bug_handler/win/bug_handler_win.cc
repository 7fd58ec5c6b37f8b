// ZQBugHandler.dll: the crash reporter of the Windows host, with the four
// entries of bug_handler/bug_handler_abi.h. On an unhandled exception it writes
// a short text report and then a minidump into the report folder, both
// named <application>-YYYYMMDD-HHMMSS-<pid> (UTC), then removes the oldest
// reports beyond ZQ_MAX_REPORTS, and lets the process end. Everything the
// handler needs to write the text report is prepared at set-up: it
// allocates nothing and takes no loader lock before that report is on disk.
#include <windows.h>
#include <dbghelp.h>
#include <psapi.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "bug_handler/bug_handler_abi.h"
#include "bug_handler/fixed_text.h"
#include "bug_handler/report_name.h"
#include "bug_handler/win/report_file_win.h"
#include "bug_handler/win/report_folder_win.h"
#include "bug_handler/win/report_pruner_win.h"

using namespace zq;

namespace {

constexpr size_t kMaxPath = 1024;
constexpr size_t kMaxName = 128;
// The stack kept back on the calling thread for the handler after a stack
// overflow, as much as the host keeps on the threads it starts: Windows
// leaves it only a page or two otherwise, too few for the report.
constexpr ULONG kHandlerStackSize = 128 * 1024;

wchar_t report_folder[kMaxPath];
// The report folder, open from set-up on.
HANDLE report_folder_handle = INVALID_HANDLE_VALUE;
char peer_id[17];
wchar_t app_name[kMaxName];
// The application's name as report names start with it.
char report_prefix[kMaxName];
wchar_t app_version[kMaxName];
wchar_t description[kMaxName];
bool initialized = false;
volatile LONG show_mode = 0;
volatile LONG crashing = 0;

bool Copy(const zq_char16* text, wchar_t* out, size_t capacity) {
  if (text == nullptr) return false;
  size_t length = 0;
  while (text[length] != 0) {
    if (length + 1 >= capacity) return false;
    out[length] = static_cast<wchar_t>(text[length]);
    ++length;
  }
  out[length] = L'\0';
  return true;
}

// The name with every character but ASCII letters, digits, ".", "_" and
// "-" replaced by "_", so that a report name never leaves the folder.
void MakePrefix(const wchar_t* name, char* prefix) {
  size_t length = 0;
  for (; name[length] != L'\0'; ++length) {
    const wchar_t c = name[length];
    const bool kept = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                      c == L'.' || c == L'_' || c == L'-';
    prefix[length] = kept ? static_cast<char>(c) : '_';
  }
  prefix[length] = '\0';
}

void WriteText(HANDLE file, const FixedText& text) {
  DWORD written = 0;
  WriteFile(file, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// `value` as eight upper-case hexadecimal digits.
FixedText& AddHex8(FixedText& out, uint32_t value) {
  char digits[8];
  for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 0xF];
  return out.Add(digits, sizeof digits);
}

// UTF-16 `text` in UTF-8; a lone surrogate becomes U+FFFD.
FixedText& AddWide(FixedText& out, const wchar_t* text) {
  for (size_t i = 0; text[i] != L'\0'; ++i) {
    uint32_t c = static_cast<uint16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(text[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    char bytes[4];
    size_t length = 0;
    if (c < 0x80) {
      bytes[length++] = static_cast<char>(c);
    } else if (c < 0x800) {
      bytes[length++] = static_cast<char>(0xC0 | (c >> 6));
      bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes[length++] = static_cast<char>(0xE0 | (c >> 12));
      bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes[length++] = static_cast<char>(0xF0 | (c >> 18));
      bytes[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    out.Add(bytes, length);
  }
  return out;
}

// The module of the faulting address and the offset into it. Found from
// the memory map, not the loader's module list: the loader lock may be
// held by the thread that crashed, or by another that waits on it.
void AddModule(FixedText& out, const void* address) {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(address, &region, sizeof region) == 0 || region.Type != MEM_IMAGE) return;
  wchar_t path[MAX_PATH];
  const DWORD length = GetMappedFileNameW(GetCurrentProcess(), region.AllocationBase, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  path[length] = L'\0';
  // An NT path; "\??\" before a drive path says no more than the drive.
  const bool dos_device = wcsncmp(path, L"\\??\\", 4) == 0 && path[4] != L'\0' && path[5] == L':';
  out.Add("module: ");
  AddWide(out, dos_device ? path + 4 : path).Add(" + 0x");
  AddHex8(out, static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(address) -
                                     reinterpret_cast<ULONG_PTR>(region.AllocationBase)))
      .Add("\r\n");
}

// The text report: no heap, no locale, nothing that takes the loader lock,
// so that it gets written whatever lock the crash left held.
void WriteReport(HANDLE file, EXCEPTION_POINTERS* exception, const SYSTEMTIME& now) {
  FixedTextBuffer<4096> text;
  text.Add("time: ").Decimal(now.wYear, 4).Add('-').Decimal(now.wMonth, 2).Add('-').Decimal(now.wDay, 2);
  text.Add(' ').Decimal(now.wHour, 2).Add(':').Decimal(now.wMinute, 2).Add(':').Decimal(now.wSecond, 2);
  text.Add(" UTC\r\napplication: ");
  AddWide(text, app_name).Add(' ');
  AddWide(text, app_version).Add(" (");
  AddWide(text, description).Add(")\r\npeer id: ").Add(peer_id);
  text.Add("\r\nprocess: ").Decimal(GetCurrentProcessId());
  text.Add("\r\nthread: ").Decimal(GetCurrentThreadId()).Add("\r\n");
  if (exception != nullptr && exception->ExceptionRecord != nullptr) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    AddHex8(text.Add("exception: 0x"), record.ExceptionCode).Add(" at ");
    AddHex8(text, static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(record.ExceptionAddress))).Add("\r\n");
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
      text.Add("access: ").Add(record.ExceptionInformation[0] ? "write" : "read").Add(" 0x");
      AddHex8(text, static_cast<uint32_t>(record.ExceptionInformation[1])).Add("\r\n");
    }
    AddModule(text, record.ExceptionAddress);
  }
  WriteText(file, text);
}

// What the dump is written from.
struct DumpJob {
  HANDLE file;
  MINIDUMP_EXCEPTION_INFORMATION exception;
  bool has_exception;
};

DWORD WINAPI WriteDump(void* argument) {
  DumpJob& job = *static_cast<DumpJob*>(argument);
  MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), job.file, MiniDumpNormal,
                    job.has_exception ? &job.exception : nullptr, nullptr, nullptr);
  return 0;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  // A second crash, in here or on another thread, goes straight on to the end.
  if (InterlockedExchange(&crashing, 1) != 0) return EXCEPTION_EXECUTE_HANDLER;
  SYSTEMTIME now;
  GetSystemTime(&now);
  wchar_t path[kMaxPath + kMaxName + 64];
  ReportFiles files;
  if (CreateReportFiles(report_folder_handle, report_folder, report_prefix,
                        {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, GetCurrentProcessId(),
                        path, sizeof path / sizeof path[0], files)) {
    // The text report first and closed, and announced: the dump allocates
    // and walks the modules under the loader lock, and may hang or fault
    // when the crash left either held.
    WriteReport(files.text, exception, now);
    CloseHandle(files.text);
    if (show_mode != 0) {
      FixedTextBuffer<kMaxPath * 3 + 64> line;
      AddWide(line.Add("crash report written to "), path).Add("\r\n");
      WriteText(GetStdHandle(STD_ERROR_HANDLE), line);
    }
    if (files.dump != INVALID_HANDLE_VALUE) {
      // Written from a thread of its own, which sees the faulting thread
      // from outside: on a thread that overflowed its stack the dump writer
      // faults, however much stack was kept back.
      DumpJob job{files.dump, {GetCurrentThreadId(), exception, FALSE}, exception != nullptr};
      HANDLE writer = CreateThread(nullptr, 0, WriteDump, &job, 0, nullptr);
      if (writer != nullptr) {
        WaitForSingleObject(writer, INFINITE);
        CloseHandle(writer);
      } else {
        WriteDump(&job);
      }
      CloseHandle(files.dump);
    }
  }
  PruneReports(report_folder, report_prefix, ZQ_MAX_REPORTS);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

extern "C" {

__declspec(dllexport) int ZQ_SetBugReportRootDir(const zq_char16* path) {
  if (initialized) return ZQ_BUG_HANDLER_TOO_LATE;
  wchar_t copy[kMaxPath - 1];
  if (!Copy(path, copy, sizeof copy / sizeof copy[0])) return ZQ_BUG_HANDLER_BAD_ARGUMENT;
  // The host joins its folder name with "/" onto a temporary folder in "\".
  UseBackslashes(copy);
  if (!IsAbsoluteFolder(copy)) return ZQ_BUG_HANDLER_BAD_ARGUMENT;
  const size_t length = wcslen(copy);
  wcscpy(report_folder, copy);
  if (report_folder[length - 1] != L'\\') wcscat(report_folder, L"\\");
  return ZQ_BUG_HANDLER_OK;
}

__declspec(dllexport) int ZQ_SetPeerID(const char* id) {
  if (initialized) return ZQ_BUG_HANDLER_TOO_LATE;
  if (id == nullptr || strlen(id) >= sizeof peer_id) return ZQ_BUG_HANDLER_BAD_ARGUMENT;
  strcpy(peer_id, id);
  return ZQ_BUG_HANDLER_OK;
}

__declspec(dllexport) int ZQ_InitBugHandler(const zq_char16* what, int, int, const zq_char16* name,
                                            const zq_char16* version) {
  if (initialized) return ZQ_BUG_HANDLER_TOO_LATE;
  if (!Copy(what, description, kMaxName) || !Copy(name, app_name, kMaxName) || !Copy(version, app_version, kMaxName) ||
      app_name[0] == L'\0' || report_folder[0] == L'\0') {
    return ZQ_BUG_HANDLER_BAD_ARGUMENT;
  }
  MakePrefix(app_name, report_prefix);
  if (!MakeReportFolder(report_folder)) return ZQ_BUG_HANDLER_NO_FOLDER;
  report_folder_handle = OpenReportFolder(report_folder);
  if (report_folder_handle == INVALID_HANDLE_VALUE) return ZQ_BUG_HANDLER_NO_FOLDER;
  PruneReports(report_folder, report_prefix, ZQ_MAX_REPORTS);
  // Loaded now, so that the handler never loads a library.
  if (LoadLibraryW(L"dbghelp.dll") == nullptr) return ZQ_BUG_HANDLER_NOT_INSTALLED;
  // Failing, a stack overflow on this thread goes without its report only.
  ULONG guarantee = kHandlerStackSize;
  SetThreadStackGuarantee(&guarantee);
  SetUnhandledExceptionFilter(OnUnhandledException);
  initialized = true;
  return ZQ_BUG_HANDLER_OK;
}

__declspec(dllexport) int ZQ_SetReportShowMode(int mode) {
  InterlockedExchange(&show_mode, mode != 0 ? 1 : 0);
  return ZQ_BUG_HANDLER_OK;
}

}  // extern "C"
