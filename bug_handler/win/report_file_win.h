// The files a crash report is written to on Windows, made without
// allocating, so that the exception handler may call it.
#ifndef ZQ_BUG_HANDLER_WIN_REPORT_FILE_WIN_H_
#define ZQ_BUG_HANDLER_WIN_REPORT_FILE_WIN_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "bug_handler/civil_time.h"

namespace zq {

// How many numbered stems ("-1" up to this) are tried after the plain one.
constexpr unsigned kMaxReportStemNumber = 99;

// The two files of one report, open for writing; INVALID_HANDLE_VALUE for
// one that could not be made.
struct ReportFiles {
  HANDLE text = INVALID_HANDLE_VALUE;
  HANDLE dump = INVALID_HANDLE_VALUE;
};

// The report folder at `path`, open for making files in it; it may still be
// renamed or removed. INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenReportFolder(const wchar_t* path);

// Makes the text report and the dump of a crash of process `pid` at `time`
// in `folder` (open by OpenReportFolder, at `folder_path`, which ends in a
// separator), under the first report stem of `prefix` (report_name.h) with
// neither file there yet: the plain stem, else the first of "-1" to "-99".
// `text_path` receives the text report's path. Returns false, with nothing
// made, when every stem is taken, a path does not fit, or the text report
// cannot be made; a dump that cannot be made for another reason than its
// name is left out. Neither allocates nor takes the loader lock.
bool CreateReportFiles(HANDLE folder, const wchar_t* folder_path, const char* prefix, const CivilTime& time,
                       uint64_t pid, wchar_t* text_path, size_t text_path_capacity, ReportFiles& files);

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_WIN_REPORT_FILE_WIN_H_
