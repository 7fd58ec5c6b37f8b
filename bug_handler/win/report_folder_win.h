// The report folder on Windows.
#ifndef ZQ_BUG_HANDLER_WIN_REPORT_FOLDER_WIN_H_
#define ZQ_BUG_HANDLER_WIN_REPORT_FOLDER_WIN_H_

namespace zq {

// True for a drive path ("c:\...", "c:/...") or a UNC path ("\\server\...").
bool IsAbsoluteFolder(const wchar_t* path);

// Makes `path` and its missing parents; true when it is a folder after.
bool MakeReportFolder(const wchar_t* path);

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_WIN_REPORT_FOLDER_WIN_H_
