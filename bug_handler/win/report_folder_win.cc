#include "bug_handler/win/report_folder_win.h"

#include <windows.h>

#include <cwchar>

namespace zq {

bool IsAbsoluteFolder(const wchar_t* path) {
  return (path[0] != L'\0' && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         (path[0] == L'\\' && path[1] == L'\\');
}

bool MakeReportFolder(const wchar_t* path) {
  wchar_t partial[1024];
  const size_t length = wcslen(path);
  if (length >= sizeof partial / sizeof partial[0]) return false;
  for (size_t i = 3; i <= length; ++i) {
    if (i != length && path[i] != L'\\' && path[i] != L'/') continue;
    wcsncpy(partial, path, i);
    partial[i] = L'\0';
    if (!CreateDirectoryW(partial, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace zq
