#ifndef ZQ_PLATFORM_LINUX_CRASH_REPORTER_LINUX_H_
#define ZQ_PLATFORM_LINUX_CRASH_REPORTER_LINUX_H_

#include <string>
#include <vector>

#include "platform/bug_handler_library.h"

namespace zq {

// The library loaded with dlopen from the first of `candidates` (paths, or
// bare names that the system's library path resolves) that loads and
// exports all four entries. With none, every call does nothing. Not
// thread-safe; the library is never unloaded.
class LinuxCrashReporter : public BugHandlerLibrary {
 public:
  explicit LinuxCrashReporter(const std::vector<std::string>& candidates);
};

// Where LoadCrashReporter looks: the executable's folder, then the bare name.
std::vector<std::string> CrashReporterCandidates();

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_CRASH_REPORTER_LINUX_H_
