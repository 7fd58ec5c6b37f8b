// The report folder on Windows.
#ifndef ZQ_BUG_HANDLER_WIN_REPORT_FOLDER_WIN_H_
#define ZQ_BUG_HANDLER_WIN_REPORT_FOLDER_WIN_H_

#include <cstddef>

namespace zq {

// True for a drive path ("c:\...", "c:/...") or a UNC path ("\\server\...",
// "\\?\...").
bool IsAbsoluteFolder(const wchar_t* path);

// Turns every "/" in `path` into "\", so that the folder is kept, shown and
// written in one form.
void UseBackslashes(wchar_t* path);

// How much of `path` is its root, which is there or not but never made:
// "c:\", "\\server\share\", "\\?\c:\", "\\?\UNC\server\share\" (or "\\.\"
// for "\\?\"), with their separators; the whole path when it ends first; 0
// for a path of no such form.
size_t RootLength(const wchar_t* path);

// What making a folder needs from the system, apart for tests.
struct FolderCalls {
  // Makes the folder; false when it could not (it may be there already).
  bool (*make)(const wchar_t* path);
  bool (*is_folder)(const wchar_t* path);
};

// Makes `path` and its missing parents below its root; true when it is a
// folder after. A parent that cannot be made but is a folder is fine: a
// folder where one may not make folders (a drive root, a share, a
// protected parent) says so even when the folder is there.
bool MakeReportFolder(const wchar_t* path, const FolderCalls& calls);
bool MakeReportFolder(const wchar_t* path);

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_WIN_REPORT_FOLDER_WIN_H_
