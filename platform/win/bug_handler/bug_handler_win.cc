// ZQBugHandler.dll: the crash reporter of the Windows host, with the four
// entries of platform/bug_handler_abi.h. On an unhandled exception it writes
// a minidump and a short text report into the report folder, both named
// <application>-YYYYMMDD-HHMMSS-<pid> (UTC), then removes the oldest
// reports beyond ZQ_MAX_REPORTS, and lets the process end. Everything the
// handler needs to write the report is prepared at set-up: it allocates
// nothing before the report is on disk.
#include <windows.h>
#include <dbghelp.h>

#include <cstdio>
#include <cwchar>

#include "platform/bug_handler_abi.h"

namespace {

constexpr size_t kMaxPath = 1024;
constexpr size_t kMaxName = 128;

wchar_t report_folder[kMaxPath];
char peer_id[17];
wchar_t app_name[kMaxName];
// The application's name as report names start with it.
wchar_t report_prefix[kMaxName];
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

bool IsAbsolute(const wchar_t* path) {
  return (path[0] != L'\0' && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         (path[0] == L'\\' && path[1] == L'\\');
}

// Makes `path` and its missing parents.
bool MakeFolders(const wchar_t* path) {
  wchar_t partial[kMaxPath];
  const size_t length = wcslen(path);
  for (size_t i = 3; i <= length; ++i) {
    if (i != length && path[i] != L'\\' && path[i] != L'/') continue;
    wcsncpy(partial, path, i);
    partial[i] = L'\0';
    if (!CreateDirectoryW(partial, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The name with every character but ASCII letters, digits, ".", "_" and
// "-" replaced by "_", so that a report name never leaves the folder.
void MakePrefix(const wchar_t* name, wchar_t* prefix) {
  size_t length = 0;
  for (; name[length] != L'\0'; ++length) {
    const wchar_t c = name[length];
    const bool kept = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                      c == L'.' || c == L'_' || c == L'-';
    prefix[length] = kept ? c : L'_';
  }
  prefix[length] = L'\0';
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Skips exactly `count` digits, or with `count` 0 one digit or more; null
// when they are not there.
const wchar_t* SkipDigits(const wchar_t* at, int count) {
  const wchar_t* start = at;
  while (IsDigit(*at) && (count == 0 || at - start < count)) ++at;
  if (at == start || (count != 0 && at - start != count)) return nullptr;
  return at;
}

// True when `name` is <report_prefix>-YYYYMMDD-HHMMSS-<pid>.dmp or .txt;
// `base` is then the length of the name before its extension. The prefix
// must match exactly, case included.
bool IsReportFile(const wchar_t* name, size_t* base) {
  const size_t prefix_length = wcslen(report_prefix);
  if (wcsncmp(name, report_prefix, prefix_length) != 0) return false;
  const wchar_t* at = name + prefix_length;
  if (*at++ != L'-' || !(at = SkipDigits(at, 8)) || *at++ != L'-' || !(at = SkipDigits(at, 6)) || *at++ != L'-' ||
      !(at = SkipDigits(at, 0))) {
    return false;
  }
  if (wcscmp(at, L".dmp") != 0 && wcscmp(at, L".txt") != 0) return false;
  *base = static_cast<size_t>(at - name);
  return true;
}

bool IsPlainFile(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Report folder + `base` (`base_length` units of it) + `extension`.
bool ReportPath(const wchar_t* base, size_t base_length, const wchar_t* extension, wchar_t (&path)[kMaxPath + 16]) {
  const size_t folder_length = wcslen(report_folder);
  if (folder_length + base_length + wcslen(extension) >= kMaxPath + 16) return false;
  wcscpy(path, report_folder);
  wcsncpy(path + folder_length, base, base_length);
  wcscpy(path + folder_length + base_length, extension);
  return true;
}

// Removes the oldest reports of this application from the report folder
// until `keep` are left. A report is a dump and its text report with one
// name, or either alone; both are plain files named as this library names
// them. Nothing else in the folder is counted or touched. Stops when a
// report cannot be removed. Uses static buffers: one caller at a time.
void PruneReports(size_t keep) {
  static wchar_t pattern[kMaxPath + 16];
  static wchar_t oldest[MAX_PATH];
  static wchar_t path[kMaxPath + 16];
  static WIN32_FIND_DATAW found;
  if (!ReportPath(L"*", 1, L"", pattern)) return;
  // Bounded in case another process keeps adding reports as fast.
  for (int round = 0; round < 1000; ++round) {
    size_t count = 0;
    size_t oldest_length = 0;
    HANDLE listing = FindFirstFileW(pattern, &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
      size_t base = 0;
      if (!IsPlainFile(found.dwFileAttributes) || !IsReportFile(found.cFileName, &base)) continue;
      // A dump beside its text report is the same report, counted once.
      if (wcscmp(found.cFileName + base, L".dmp") == 0 && ReportPath(found.cFileName, base, L".txt", path)) {
        const DWORD sibling = GetFileAttributesW(path);
        if (sibling != INVALID_FILE_ATTRIBUTES && IsPlainFile(sibling)) continue;
      }
      ++count;
      found.cFileName[base] = L'\0';
      // Names of one application sort by their time stamps.
      if (oldest_length == 0 || wcscmp(found.cFileName, oldest) < 0) {
        wcscpy(oldest, found.cFileName);
        oldest_length = base;
      }
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    if (count <= keep) return;
    static const wchar_t* const kExtensions[] = {L".txt", L".dmp"};
    for (const wchar_t* extension : kExtensions) {
      // Another process may have removed it first; the next count tells.
      if (!ReportPath(oldest, oldest_length, extension, path) ||
          (!DeleteFileW(path) && GetLastError() != ERROR_FILE_NOT_FOUND)) {
        return;
      }
    }
  }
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
  wchar_t base[kMaxPath + kMaxName + 64];
  _snwprintf(base, sizeof base / sizeof base[0], L"%ls%ls-%04u%02u%02u-%02u%02u%02u-%lu", report_folder, report_prefix,
             now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, GetCurrentProcessId());
  base[sizeof base / sizeof base[0] - 1] = L'\0';
  wchar_t path[sizeof base / sizeof base[0] + 8];

  _snwprintf(path, sizeof path / sizeof path[0], L"%ls.dmp", base);
  path[sizeof path / sizeof path[0] - 1] = L'\0';
  HANDLE dump = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (dump != INVALID_HANDLE_VALUE) {
    MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), exception, FALSE};
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), dump, MiniDumpNormal,
                      exception != nullptr ? &info : nullptr, nullptr, nullptr);
    CloseHandle(dump);
  }

  _snwprintf(path, sizeof path / sizeof path[0], L"%ls.txt", base);
  path[sizeof path / sizeof path[0] - 1] = L'\0';
  HANDLE report = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (report != INVALID_HANDLE_VALUE) {
    WriteReport(report, exception, now);
    CloseHandle(report);
    if (show_mode != 0) {
      char line[kMaxPath * 3 + 64];
      snprintf(line, sizeof line, "crash report written to %ls\r\n", path);
      WriteText(GetStdHandle(STD_ERROR_HANDLE), line);
    }
  }
  PruneReports(ZQ_MAX_REPORTS);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

extern "C" {

__declspec(dllexport) int ZQ_SetBugReportRootDir(const zq_char16* path) {
  if (initialized) return ZQ_BUG_HANDLER_TOO_LATE;
  wchar_t copy[kMaxPath - 1];
  if (!Copy(path, copy, sizeof copy / sizeof copy[0]) || !IsAbsolute(copy)) return ZQ_BUG_HANDLER_BAD_ARGUMENT;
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
  if (!MakeFolders(report_folder)) return ZQ_BUG_HANDLER_NO_FOLDER;
  PruneReports(ZQ_MAX_REPORTS);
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
