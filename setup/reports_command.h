// "zq_ext_chrome_setup reports": the host's crash reports, in the report
// folder below the user's temporary folder.
#ifndef ZQ_SETUP_REPORTS_COMMAND_H_
#define ZQ_SETUP_REPORTS_COMMAND_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "platform/platform.h"
#include "setup/setup_system.h"

namespace zq {

struct CrashReport {
  std::string name;
  uint64_t size;
};

// Where the host writes its reports: the user's temporary folder, then
// kReportFolderName, joined by "/".
std::string CrashReportFolder(Platform& platform);
// Replaces `reports` with the host's text reports in `folder`, newest
// first: plain files only, a link is passed over. A dump beside a text
// report belongs to it and is not listed. Ok with none when the folder does
// not exist; fails as Files::ListFolder does.
Status ListCrashReports(Files& files, const std::string& folder, std::vector<CrashReport>& reports);
// "2026-12-13 03:17:00 UTC", from the stamp in a report's name.
std::string CrashReportTime(const std::string& name);

// No arguments: lists the reports on stdout, newest first, numbered from 1,
// with their time (UTC) and size. "--show N": prints report N as text (its
// CR LF line ends as the system's own line ends). Returns 0 on
// success (also when there is no report to list), 2 for bad arguments, 1
// when report N does not exist or the folder or a report cannot be read.
int RunReportsCommand(SetupSystem& system, const std::vector<std::string>& arguments);

}  // namespace zq

#endif  // ZQ_SETUP_REPORTS_COMMAND_H_
