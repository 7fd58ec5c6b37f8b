/*
 * Splits Windows folder paths into a root and the parts below it, and makes a folder together with
 * its missing parents. RootLength finds the root with SkipParts. MakeReportFolder then makes each
 * prefix that ends at a separator past the root, going through FolderCalls so that tests can put
 * fakes in place of CreateDirectoryW and GetFileAttributesW.
 */
#include "bug_handler/win/report_folder_win.h"

#include <windows.h>

#include <cwchar>

namespace zq {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where `count` more parts of `path`, each with the separator after it,
// end from `start`; the path's end when it ends first.
size_t SkipParts(const wchar_t* path, size_t start, int count) {
  size_t i = start;
  // For "\\server\share\Temp", starting at 2 with count 2, this skips "server\" and "share\" and
  // ends at the "T", index 15.
  for (; count > 0 && path[i] != L'\0'; --count) {
    while (path[i] != L'\0' && !IsSeparator(path[i])) ++i;
    if (path[i] != L'\0') ++i;
  }
  return i;
}

bool Make(const wchar_t* path) { return CreateDirectoryW(path, nullptr) != 0; }

bool IsFolder(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool IsAbsoluteFolder(const wchar_t* path) {
  // Testing path[0] first keeps path[1] and path[2] from being read past the end of a short
  // string.
  return (path[0] != L'\0' && path[1] == L':' && IsSeparator(path[2])) ||
         (IsSeparator(path[0]) && IsSeparator(path[1]));
}

void UseBackslashes(wchar_t* path) {
  for (; *path != L'\0'; ++path) {
    if (*path == L'/') *path = L'\\';
  }
}

size_t RootLength(const wchar_t* path) {
  if (IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3])) {
    // For "\\?\UNC\server\share\" the parts start at 8, after "UNC\", and server and share are
    // skipped; the match ignores case, so "unc" works too.
    if (_wcsnicmp(path + 4, L"UNC", 3) == 0 && IsSeparator(path[7])) return SkipParts(path, 8, 2);
    return SkipParts(path, 4, 1);
  }
  if (IsSeparator(path[0]) && IsSeparator(path[1])) return SkipParts(path, 2, 2);
  if (path[0] != L'\0' && path[1] == L':' && IsSeparator(path[2])) return 3;
  return 0;
}

bool MakeReportFolder(const wchar_t* path, const FolderCalls& calls) {
  wchar_t partial[1024];
  const size_t length = wcslen(path);
  if (length >= sizeof partial / sizeof partial[0]) return false;
  const size_t root = RootLength(path);
  // For "C:\Temp\zq\" (root 3) this makes "C:\Temp" at 7 and "C:\Temp\zq" at 10, and skips 11, the
  // end, because a separator comes just before it.
  for (size_t i = root + 1; i <= length; ++i) {
    if (i != length && !IsSeparator(path[i])) continue;
    // The folder itself was made at its last separator.
    if (IsSeparator(path[i - 1])) continue;
    wmemcpy(partial, path, i);
    partial[i] = L'\0';
    if (!calls.make(partial) && !calls.is_folder(partial)) return false;
  }
  return calls.is_folder(path);
}

bool MakeReportFolder(const wchar_t* path) { return MakeReportFolder(path, {Make, IsFolder}); }

}  // namespace zq
