// Keeps a report folder to its newest reports. Async-signal-safe.
#ifndef ZQ_BUG_HANDLER_LINUX_REPORT_PRUNER_H_
#define ZQ_BUG_HANDLER_LINUX_REPORT_PRUNER_H_

#include <cstddef>

namespace zq {

// Deletes the oldest reports of `prefix` in the folder open as `folder_fd`
// until at most `keep` are left. A report is a regular file with a report
// name of `prefix` (report_name.h) that belongs to this user; nothing else
// is counted or touched. Stops early when a file cannot be deleted. Moves
// the folder's read position and uses static buffers: one caller at a time.
void PruneReports(int folder_fd, const char* prefix, size_t keep);

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_LINUX_REPORT_PRUNER_H_
