/*
 * Builds and parses report file names. The formatters append prefix, zero-padded date and time,
 * pid and an optional attempt number into a FixedText. ReportFileOf walks a name with the same
 * layout field by field, giving kNone at the first mismatch, and looks at the extension only after
 * that.
 */
#include "bug_handler/report_name.h"

#include <cstring>

namespace zq {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips exactly `count` digits; null when they are not there.
const char* SkipDigits(const char* at, int count) {
  for (int i = 0; i < count; ++i, ++at) {
    if (!IsDigit(*at)) return nullptr;
  }
  return at;
}

// Skips one or more digits; null when there is none.
const char* SkipNumber(const char* at) {
  if (!IsDigit(*at)) return nullptr;
  while (IsDigit(*at)) ++at;
  return at;
}

}  // namespace

bool FormatReportStem(FixedText& out, const char* prefix, const CivilTime& time, uint64_t pid,
                      unsigned attempt) {
  // Clamped so that the year always has four digits: 12026 gives 9999, and a negative year gives
  // 0.
  const int64_t year = time.year < 0 ? 0 : time.year > 9999 ? 9999 : time.year;
  out.Clear();
  out.Add(prefix).Add('-').Decimal(static_cast<uint64_t>(year), 4);
  out.Decimal(static_cast<uint64_t>(time.month), 2).Decimal(static_cast<uint64_t>(time.day), 2).Add('-');
  out.Decimal(static_cast<uint64_t>(time.hour), 2).Decimal(static_cast<uint64_t>(time.minute), 2);
  out.Decimal(static_cast<uint64_t>(time.second), 2).Add('-').Decimal(pid);
  if (attempt > 0) out.Add('-').Decimal(attempt);
  return !out.cut();
}

bool FormatReportName(FixedText& out, const char* prefix, const CivilTime& time, uint64_t pid,
                      unsigned attempt) {
  FormatReportStem(out, prefix, time, pid, attempt);
  out.Add(".txt");
  return !out.cut();
}

ReportFile ReportFileOf(const char* name, const char* prefix, size_t* stem_length) {
  const size_t prefix_length = strlen(prefix);
  // A longer prefix such as "zq_ext_chrome_x" passes this test but fails on the '-' required next.
  if (strncmp(name, prefix, prefix_length) != 0) return ReportFile::kNone;
  const char* at = name + prefix_length;
  if (*at++ != '-' || !(at = SkipDigits(at, 8)) || *at++ != '-' || !(at = SkipDigits(at, 6)) ||
      *at++ != '-' || !(at = SkipNumber(at))) {
    return ReportFile::kNone;
  }
  // An optional "-<n>" attempt number; a '-' with no digits after it, as in "42-.txt", is refused.
  if (*at == '-' && !(at = SkipNumber(at + 1))) return ReportFile::kNone;
  const ReportFile kind = strcmp(at, ".txt") == 0   ? ReportFile::kText
                          : strcmp(at, ".dmp") == 0 ? ReportFile::kDump
                                                    : ReportFile::kNone;
  // The stem ends where the extension starts: "zq_ext_chrome-20261213-031700-42.txt" gives
  // 13+1+8+1+6+1+2 = 32.
  if (kind != ReportFile::kNone && stem_length != nullptr) *stem_length = static_cast<size_t>(at - name);
  return kind;
}

}  // namespace zq
