// "zq_ext_chrome_setup reports": the host's crash reports, in the folder
// $TMPDIR (else /tmp) + "/Quorrel Network/zq_ext_chrome".
#ifndef ZQ_SETUP_REPORTS_COMMAND_H_
#define ZQ_SETUP_REPORTS_COMMAND_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/setup_system.h"

namespace zq {

struct CrashReport {
  std::string name;
  uintmax_t size;
};

// $TMPDIR (else /tmp) + "/Quorrel Network/zq_ext_chrome".
std::string CrashReportFolder();
// The reports in `folder`, newest first; nullopt after printing why on
// stderr when it exists but cannot be read.
std::optional<std::vector<CrashReport>> ListCrashReports(const std::string& folder);
// "2026-12-13 03:17:00 UTC", from the stamp in a report's name.
std::string CrashReportTime(const std::string& name);

// No arguments: lists the reports on stdout, newest first, numbered from 1,
// with their time (UTC) and size. "--show N": prints report N. Returns 0 on
// success (also when there is no report to list), 2 for bad arguments, 1
// when report N does not exist or a report cannot be read.
int RunReportsCommand(SetupSystem& system, const std::vector<std::string>& arguments);

}  // namespace zq

#endif  // ZQ_SETUP_REPORTS_COMMAND_H_
