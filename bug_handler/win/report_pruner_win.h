// Keeps a report folder to its newest reports. Allocates nothing, so that
// the exception handler may call it.
#ifndef ZQ_BUG_HANDLER_WIN_REPORT_PRUNER_WIN_H_
#define ZQ_BUG_HANDLER_WIN_REPORT_PRUNER_WIN_H_

#include <cstddef>

namespace zq {

// Removes the oldest reports of `prefix` from `folder` (which ends in a
// separator) until `keep` are left. A report is a dump and its text report
// with one stem, or either alone (report_name.h); both are plain files.
// Nothing else in the folder is counted or touched. Stops when a report
// cannot be removed. Uses static buffers: one caller at a time.
void PruneReports(const wchar_t* folder, const char* prefix, size_t keep);

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_WIN_REPORT_PRUNER_WIN_H_
