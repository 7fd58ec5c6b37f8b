/*
 * Lists and prints the host's crash reports, which are kept in a folder under the temporary
 * folder. RunReportsCommand checks the arguments and lists the folder with ListCrashReports. It
 * then prints the table (List) or copies one report to stdout (Show), where N counts from 1 in the
 * listing's newest-first order.
 */
#include "setup/reports_command.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bug_handler/report_location.h"
#include "bug_handler/report_name.h"
#include "platform/linux/known_folders_linux.h"

namespace zq {
namespace {

constexpr const char* kApplication = kHostReportPrefix;
// Exit status when the folder cannot be read or the asked-for report is absent or unreadable.
constexpr int kNotFound = 1;

using Report = CrashReport;

}  // namespace

std::string CrashReportFolder() {
  std::string folder = LinuxKnownFolders().TempFolder();
  // Appends "/" only when it is missing, so a temporary folder with or without a trailing slash
  // gives one separator.
  if (folder.back() != '/') folder += '/';
  return folder + kReportFolderName;
}

std::optional<std::vector<Report>> ListCrashReports(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<Report> reports;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) {
    // A folder that does not exist yet means no reports: an empty list rather than an error.
    if (error == std::errc::no_such_file_or_directory) return reports;
    std::cerr << "zq_ext_chrome_setup: cannot read " << folder << ": " << error.message() << "\n";
    return std::nullopt;
  }
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Only regular files whose names fit the report pattern count; links are skipped.
    if (!IsReportName(name.c_str(), kApplication) || !entry.is_regular_file(error) || entry.is_symlink(error)) {
      continue;
    }
    const uintmax_t size = entry.file_size(error);
    // A size that cannot be read shows as 0 rather than dropping the report.
    reports.push_back({name, error ? 0 : size});
  }
  // Report names sort by time.
  std::sort(reports.begin(), reports.end(), [](const Report& a, const Report& b) { return a.name > b.name; });
  return reports;
}

std::string CrashReportTime(const std::string& name) {
  // Skips the prefix and one separator character. In the stamp, characters 0–3, 4–5 and 6–7 form
  // the date and 9–10, 11–12 and 13–14 the time; character 8 is dropped.
  const std::string stamp = name.substr(std::strlen(kApplication) + 1, kReportStampLength);
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(9, 2) + ":" +
         stamp.substr(11, 2) + ":" + stamp.substr(13, 2) + " UTC";
}

namespace {

int List(const std::string& folder, const std::vector<Report>& reports) {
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

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

int Show(const std::string& folder, const std::vector<Report>& reports, const std::string& number) {
  // Too many digits is too large too.
  const size_t index = number.size() > 9 ? SIZE_MAX : std::stoul(number);
  // Index 0, a number past the list, and the SIZE_MAX of an over-long number all land here; for
  // example, with 3 reports, "4" prints "there are 3".
  if (index < 1 || index > reports.size()) {
    std::cerr << "zq_ext_chrome_setup: there is no report " << number << " (there " << (reports.size() == 1 ? "is " : "are ")
              << reports.size() << ")\n";
    return kNotFound;
  }
  const std::string path = folder + "/" + reports[index - 1].name;
  std::ifstream in(path, std::ios::binary);
  if (!(in && std::cout << in.rdbuf())) {
    std::cerr << "zq_ext_chrome_setup: cannot read " << path << "\n";
    return kNotFound;
  }
  return 0;
}

}  // namespace

int RunReportsCommand(SetupSystem&, const std::vector<std::string>& arguments) {
  const bool list = arguments.empty();
  // IsNumber rejects the signs and spaces that stoul would otherwise accept.
  const bool show = arguments.size() == 2 && arguments[0] == "--show" && IsNumber(arguments[1]);
  if (!list && !show) {
    std::cerr << "usage: zq_ext_chrome_setup reports [--show N]\n";
    return kUsageError;
  }
  const std::string folder = CrashReportFolder();
  const std::optional<std::vector<Report>> reports = ListCrashReports(folder);
  if (!reports) return kNotFound;
  return list ? List(folder, *reports) : Show(folder, *reports, arguments[1]);
}

}  // namespace zq
