// ZQBugHandler.dll: the crash reporter of the Windows host, with the four
// entries of bug_handler/bug_handler_abi.h. On an unhandled exception it writes
// a minidump and a short text report into the report folder, both named
// <application>-YYYYMMDD-HHMMSS-<pid> (UTC), then removes the oldest
// reports beyond ZQ_MAX_REPORTS, and lets the process end. Everything the
// handler needs to write the report is prepared at set-up: it allocates
// nothing before the report is on disk.
#include <windows.h>
#include <dbghelp.h>

#include <cstdio>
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

wchar_t report_folder[kMaxPath];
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

void WriteText(HANDLE file, const char* text) {
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
}

void WriteReport(HANDLE file, EXCEPTION_POINTERS* exception, const SYSTEMTIME& now) {
  char line[512];
  snprintf(line, sizeof line, "time: %04u-%02u-%02u %02u:%02u:%02u UTC\r\n", now.wYear, now.wMonth, now.wDay,
           now.wHour, now.wMinute, now.wSecond);
  WriteText(file, line);
  snprintf(line, sizeof line, "application: %ls %ls (%ls)\r\npeer id: %s\r\nprocess: %lu\r\nthread: %lu\r\n", app_name,
           app_version, description, peer_id, GetCurrentProcessId(), GetCurrentThreadId());
  WriteText(file, line);
  if (exception != nullptr && exception->ExceptionRecord != nullptr) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    snprintf(line, sizeof line, "exception: 0x%08lX at %p\r\n", record.ExceptionCode, record.ExceptionAddress);
    WriteText(file, line);
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
      snprintf(line, sizeof line, "access: %s 0x%08lX\r\n", record.ExceptionInformation[0] ? "write" : "read",
               static_cast<unsigned long>(record.ExceptionInformation[1]));
      WriteText(file, line);
    }
    HMODULE module = nullptr;
    wchar_t module_path[MAX_PATH] = L"";
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(record.ExceptionAddress), &module)) {
      GetModuleFileNameW(module, module_path, MAX_PATH);
      snprintf(line, sizeof line, "module: %ls + 0x%lX\r\n", module_path,
               static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(record.ExceptionAddress) -
                                          reinterpret_cast<ULONG_PTR>(module)));
      WriteText(file, line);
    }
  }
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  // A second crash, in here or on another thread, goes straight on to the end.
  if (InterlockedExchange(&crashing, 1) != 0) return EXCEPTION_EXECUTE_HANDLER;
  SYSTEMTIME now;
  GetSystemTime(&now);
  wchar_t path[kMaxPath + kMaxName + 64];
  ReportFiles files;
  if (CreateReportFiles(report_folder, report_prefix,
                        {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, GetCurrentProcessId(),
                        path, sizeof path / sizeof path[0], files)) {
    if (files.dump != INVALID_HANDLE_VALUE) {
      MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), exception, FALSE};
      MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), files.dump, MiniDumpNormal,
                        exception != nullptr ? &info : nullptr, nullptr, nullptr);
      CloseHandle(files.dump);
    }
    WriteReport(files.text, exception, now);
    CloseHandle(files.text);
    if (show_mode != 0) {
      char line[kMaxPath * 3 + 64];
      snprintf(line, sizeof line, "crash report written to %ls\r\n", path);
      WriteText(GetStdHandle(STD_ERROR_HANDLE), line);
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
  if (!Copy(path, copy, sizeof copy / sizeof copy[0]) || !IsAbsoluteFolder(copy)) return ZQ_BUG_HANDLER_BAD_ARGUMENT;
  const size_t length = wcslen(copy);
  wcscpy(report_folder, copy);
  if (report_folder[length - 1] != L'\\' && report_folder[length - 1] != L'/') wcscat(report_folder, L"\\");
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
  PruneReports(report_folder, report_prefix, ZQ_MAX_REPORTS);
  // Loaded now, so that the handler never loads a library.
  if (LoadLibraryW(L"dbghelp.dll") == nullptr) return ZQ_BUG_HANDLER_NOT_INSTALLED;
  SetUnhandledExceptionFilter(OnUnhandledException);
  initialized = true;
  return ZQ_BUG_HANDLER_OK;
}

__declspec(dllexport) int ZQ_SetReportShowMode(int mode) {
  InterlockedExchange(&show_mode, mode != 0 ? 1 : 0);
  return ZQ_BUG_HANDLER_OK;
}

}  // extern "C"
