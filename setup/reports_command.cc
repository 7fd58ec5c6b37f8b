/*
 * Finds, lists and prints the host's crash reports. RunReportsCommand first checks its arguments.
 * It then builds the report folder from the platform's temporary folder and gathers the report
 * files, newest first, through ListCrashReports. List prints them as a numbered table, or Show
 * prints one by its 1-based number. Exit statuses are 0, kNotFound (1) and kUsageError.
 */
#include "setup/reports_command.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bug_handler/report_location.h"
#include "bug_handler/report_name.h"
#include "setup/setup_options.h"

namespace zq {
namespace {

// Only files whose names carry this prefix, as IsReportName checks them, count as the host's
// reports.
constexpr const char* kApplication = kHostReportPrefix;
constexpr int kNotFound = 1;

}  // namespace

std::string CrashReportFolder(Platform& platform) {
  std::string folder = platform.folders.TempFolder();
  // The slash is added only when it is missing. "/tmp" becomes "/tmp/", while a temporary folder
  // of "/" stays "/" and does not become "//".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + kReportFolderName;
}

// `reports` is cleared first, so it stays empty when listing fails. Entries that are not plain
// files or whose names fail IsReportName are skipped.
Status ListCrashReports(Files& files, const std::string& folder, std::vector<CrashReport>& reports) {
  reports.clear();
  std::vector<FolderEntry> entries;
  if (Status listed = files.ListFolder(folder, entries); !listed.ok()) return listed;
  for (const FolderEntry& entry : entries) {
    if (entry.kind == EntryKind::kFile && IsReportName(entry.name.c_str(), kApplication)) {
      reports.push_back({entry.name, entry.size});
    }
  }
  // Report names sort by time.
  std::sort(reports.begin(), reports.end(),
            [](const CrashReport& a, const CrashReport& b) { return a.name > b.name; });
  return Status::Ok();
}

// Skips the prefix and the one character after it, then takes kReportStampLength characters. For
// example, "zq_ext_chrome-20261213-031700-42-1.txt" gives the stamp "20261213-031700", which
// becomes "2026-12-13 03:17:00 UTC" (index 8, the '-', is skipped). The name must have passed
// IsReportName.
std::string CrashReportTime(const std::string& name) {
  const std::string stamp = name.substr(std::strlen(kApplication) + 1, kReportStampLength);
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(9, 2) + ":" +
         stamp.substr(11, 2) + ":" + stamp.substr(13, 2) + " UTC";
}

namespace {

// Returns 0 even when there is nothing to list. The numbers shown start at 1, which Show expects.
int List(const std::string& folder, const std::vector<CrashReport>& reports) {
  if (reports.empty()) {
    std::cout << "No crash reports in " << folder << ".\n";
    return 0;
  }
  std::cout << "Crash reports in " << folder << ", newest first:\n";
  for (size_t i = 0; i < reports.size(); ++i) {
    std::cout << "  " << i + 1 << "  " << CrashReportTime(reports[i].name) << "  " << reports[i].size << " bytes  "
              << reports[i].name << "\n";
  }
  std::cout << "Print one with: zq_ext_chrome_setup reports --show N\n";
  return 0;
}

// Only digits are accepted, so "-1", "+1" and "x" fail here and lead to the usage error, while
// "03" passes.
bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The report as text: a CR LF line end becomes "\n", which stdout writes as
// the system's own line end, so that a report written on Windows prints
// there as it is.
std::string AsText(std::string report) {
  // Compacts in place and drops a '\r' only when a '\n' follows it. For example, "a\r\nb\r"
  // becomes "a\nb\r": a lone or final '\r' stays.
  size_t kept = 0;
  for (size_t i = 0; i < report.size(); ++i) {
    if (report[i] != '\r' || i + 1 == report.size() || report[i + 1] != '\n') report[kept++] = report[i];
  }
  report.resize(kept);
  return report;
}

// `number` holds only digits (checked by IsNumber). Nine digits always fit in unsigned long, so
// std::stoul cannot overflow, and longer text becomes SIZE_MAX, which fails the range check.
int Show(Files& files, const std::string& folder, const std::vector<CrashReport>& reports,
         const std::string& number) {
  // Too many digits is too large too.
  const size_t index = number.size() > 9 ? SIZE_MAX : std::stoul(number);
  // Both 0 and any number past the last report fail here, with "is" or "are" chosen by the count.
  if (index < 1 || index > reports.size()) {
    std::cerr << "zq_ext_chrome_setup: there is no report " << number << " (there "
              << (reports.size() == 1 ? "is " : "are ") << reports.size() << ")\n";
    return kNotFound;
  }
  const std::string path = folder + "/" + reports[index - 1].name;
  const std::optional<std::string> report = files.ReadFile(path);
  // A failed read and a failed write to stdout both report "cannot read". The flush makes a write
  // error visible before returning.
  if (!report || !(std::cout << AsText(*report) << std::flush)) {
    std::cerr << "zq_ext_chrome_setup: cannot read " << path << "\n";
    return kNotFound;
  }
  return 0;
}

}  // namespace

// Listing needs exactly zero arguments, and showing needs exactly "--show" and digits. Anything
// else, such as "--show 1 2", is a usage error.
int RunReportsCommand(SetupSystem& system, const std::vector<std::string>& arguments) {
  const bool list = arguments.empty();
  const bool show = arguments.size() == 2 && arguments[0] == "--show" && IsNumber(arguments[1]);
  if (!list && !show) {
    std::cerr << "usage: zq_ext_chrome_setup reports [--show N]\n";
    return kUsageError;
  }
  Files& files = system.platform.files;
  const std::string folder = CrashReportFolder(system.platform);
  std::vector<CrashReport> reports;
  // The status message finishes the sentence after "cannot", e.g. "read <folder>: unreadable".
  if (Status listed = ListCrashReports(files, folder, reports); !listed.ok()) {
    std::cerr << "zq_ext_chrome_setup: cannot " << listed.message() << "\n";
    return kNotFound;
  }
  // arguments[1] is read only when `show` is true, which guarantees two arguments.
  return list ? List(folder, reports) : Show(files, folder, reports, arguments[1]);
}

}  // namespace zq
