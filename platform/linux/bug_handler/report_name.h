// Names of crash report files: "<prefix>-YYYYMMDD-HHMMSS-<pid>.txt" (UTC),
// or "<prefix>-YYYYMMDD-HHMMSS-<pid>-<n>.txt" when that name was taken. The
// names of one prefix sort by time as plain byte strings. Async-signal-safe.
#ifndef ZQ_PLATFORM_LINUX_BUG_HANDLER_REPORT_NAME_H_
#define ZQ_PLATFORM_LINUX_BUG_HANDLER_REPORT_NAME_H_

#include <cstdint>

#include "platform/linux/bug_handler/civil_time.h"
#include "platform/linux/bug_handler/fixed_text.h"

namespace zq {

// Length of the time stamp "YYYYMMDD-HHMMSS" that follows the prefix and
// its "-".
constexpr size_t kReportStampLength = 15;

// Replaces `out` with the name for a report written at `time` by process
// `pid`; `attempt` 0 gives the plain name, n > 0 adds "-<n>". Years outside
// 0-9999 are clamped, so that every name keeps the pattern. False when the
// name does not fit `out`.
bool FormatReportName(FixedText& out, const char* prefix, const CivilTime& time, uint64_t pid,
                      unsigned attempt);

// True when `name` is a report name of `prefix`.
bool IsReportName(const char* name, const char* prefix);

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_BUG_HANDLER_REPORT_NAME_H_
