// Names of crash report files, on every system: a stem
// "<prefix>-YYYYMMDD-HHMMSS-<pid>" (UTC), or "<prefix>-YYYYMMDD-HHMMSS-<pid>-<n>"
// when that name was taken, then ".txt" for the text report or ".dmp" for a
// dump of the same crash. The names of one prefix sort by time as plain byte
// strings. No allocation: async-signal-safe.
#ifndef ZQ_BUG_HANDLER_REPORT_NAME_H_
#define ZQ_BUG_HANDLER_REPORT_NAME_H_

#include <cstdint>

#include "bug_handler/civil_time.h"
#include "bug_handler/fixed_text.h"

namespace zq {

// Length of the time stamp "YYYYMMDD-HHMMSS" that follows the prefix and
// its "-".
constexpr size_t kReportStampLength = 15;

// Replaces `out` with the stem for a report written at `time` by process
// `pid`; `attempt` 0 gives the plain stem, n > 0 adds "-<n>". Years outside
// 0-9999 are clamped, so that every name keeps the pattern. False when the
// stem does not fit `out`.
bool FormatReportStem(FixedText& out, const char* prefix, const CivilTime& time, uint64_t pid,
                      unsigned attempt);

// The stem with ".txt" after it.
bool FormatReportName(FixedText& out, const char* prefix, const CivilTime& time, uint64_t pid,
                      unsigned attempt);

enum class ReportFile { kNone, kText, kDump };

// Which report file of `prefix` `name` is, if any. `stem_length`, when not
// null, receives the length of the stem for a report file. The prefix must
// match exactly, case included.
ReportFile ReportFileOf(const char* name, const char* prefix, size_t* stem_length = nullptr);

// True when `name` is the text report of a crash of `prefix`.
inline bool IsReportName(const char* name, const char* prefix) {
  return ReportFileOf(name, prefix) == ReportFile::kText;
}

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_REPORT_NAME_H_
