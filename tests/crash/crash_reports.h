// Reading what the crash reporter leaves in a test's tree.
#ifndef ZQ_TESTS_CRASH_CRASH_REPORTS_H_
#define ZQ_TESTS_CRASH_CRASH_REPORTS_H_

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bug_handler/report_name.h"
#include "tests/e2e/host_process.h"

namespace zq {

// Where the host's reports go in `tree`.
inline std::string ReportFolder(const HostTree& tree) { return tree.temp() + "/Quorrel Network/zq_ext_chrome"; }

// Names of the entries of `folder`, sorted.
inline std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::string> ReportNames(const std::string& folder) {
  std::vector<std::string> names = Names(folder);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& name) { return !IsReportName(name.c_str(), "zq_ext_chrome"); }),
              names.end());
  return names;
}

// The "label: value" lines at the top of a report.
inline std::map<std::string, std::string> Fields(const std::string& report) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line) && line != "backtrace:") {
    const size_t colon = line.find(':');
    const size_t value = line.find_first_not_of(' ', colon + 1);
    if (colon != std::string::npos && value != std::string::npos) fields[line.substr(0, colon)] = line.substr(value);
  }
  return fields;
}

// The backtrace line of the frame in `function`, or "".
inline std::string FrameOf(const std::string& report, const std::string& function) {
  const size_t backtrace = report.find("\nbacktrace:\n");
  const size_t end = report.find("\n\n", backtrace + 1);
  const size_t at = report.find(function, backtrace);
  if (backtrace == std::string::npos || at == std::string::npos || at > end) return "";
  const size_t start = report.rfind('\n', at) + 1;
  return report.substr(start, report.find('\n', at) - start);
}

}  // namespace zq

#endif  // ZQ_TESTS_CRASH_CRASH_REPORTS_H_
