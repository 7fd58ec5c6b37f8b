// The file a crash report is written to. Async-signal-safe.
#ifndef ZQ_BUG_HANDLER_LINUX_REPORT_FILE_H_
#define ZQ_BUG_HANDLER_LINUX_REPORT_FILE_H_

#include <cstdint>

#include "bug_handler/civil_time.h"
#include "bug_handler/fixed_text.h"

namespace zq {

// How many numbered names ("-1" up to this) are tried after the plain one.
constexpr unsigned kMaxReportNameNumber = 99;

// Makes a new file for the report of a crash of process `pid` at `time` in
// the folder open as `folder_fd`, with the report name of `prefix`
// (report_name.h) that is still free: the plain name, else the first free
// of "-1" to "-99". A name is taken by anything there, a link included,
// which is never followed. `name` receives the name used. Returns a
// descriptor open for writing (mode 0600, close-on-exec), or -1 when every
// name is taken, the name does not fit `name`, or the file cannot be made.
int CreateReportFile(int folder_fd, const char* prefix, const CivilTime& time, uint64_t pid, FixedText& name);

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_LINUX_REPORT_FILE_H_
