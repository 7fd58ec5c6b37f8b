#include "bug_handler/win/report_pruner_win.h"

#include <windows.h>

#include <cwchar>

#include "bug_handler/report_name.h"

namespace zq {
namespace {

constexpr size_t kMaxPath = 1024 + 16;

bool IsPlainFile(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// `name` in `narrow` when it is ASCII, as every report name is.
bool NarrowAscii(const wchar_t* name, char (&narrow)[MAX_PATH]) {
  size_t i = 0;
  for (; name[i] != L'\0'; ++i) {
    if (name[i] > 0x7F || i + 1 >= MAX_PATH) return false;
    narrow[i] = static_cast<char>(name[i]);
  }
  narrow[i] = '\0';
  return true;
}

// `folder` + `stem` (`stem_length` units of it) + `extension`.
bool ReportPath(const wchar_t* folder, const wchar_t* stem, size_t stem_length, const wchar_t* extension,
                wchar_t (&path)[kMaxPath]) {
  const size_t folder_length = wcslen(folder);
  if (folder_length + stem_length + wcslen(extension) >= kMaxPath) return false;
  wcscpy(path, folder);
  wcsncpy(path + folder_length, stem, stem_length);
  wcscpy(path + folder_length + stem_length, extension);
  return true;
}

}  // namespace

void PruneReports(const wchar_t* folder, const char* prefix, size_t keep) {
  static wchar_t pattern[kMaxPath];
  static wchar_t oldest[MAX_PATH];
  static wchar_t path[kMaxPath];
  static char narrow[MAX_PATH];
  static WIN32_FIND_DATAW found;
  if (!ReportPath(folder, L"*", 1, L"", pattern)) return;
  // Bounded in case another process keeps adding reports as fast.
  for (int round = 0; round < 1000; ++round) {
    size_t count = 0;
    size_t oldest_length = 0;
    HANDLE listing = FindFirstFileW(pattern, &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
      size_t stem = 0;
      if (!IsPlainFile(found.dwFileAttributes) || !NarrowAscii(found.cFileName, narrow)) continue;
      const ReportFile kind = ReportFileOf(narrow, prefix, &stem);
      if (kind == ReportFile::kNone) continue;
      // A dump beside its text report is the same report, counted once.
      if (kind == ReportFile::kDump && ReportPath(folder, found.cFileName, stem, L".txt", path)) {
        const DWORD sibling = GetFileAttributesW(path);
        if (sibling != INVALID_FILE_ATTRIBUTES && IsPlainFile(sibling)) continue;
      }
      ++count;
      found.cFileName[stem] = L'\0';
      // Names of one application sort by their time stamps.
      if (oldest_length == 0 || wcscmp(found.cFileName, oldest) < 0) {
        wcscpy(oldest, found.cFileName);
        oldest_length = stem;
      }
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    if (count <= keep) return;
    static const wchar_t* const kExtensions[] = {L".txt", L".dmp"};
    for (const wchar_t* extension : kExtensions) {
      // Another process may have removed it first; the next count tells.
      if (!ReportPath(folder, oldest, oldest_length, extension, path) ||
          (!DeleteFileW(path) && GetLastError() != ERROR_FILE_NOT_FOUND)) {
        return;
      }
    }
  }
}

}  // namespace zq
