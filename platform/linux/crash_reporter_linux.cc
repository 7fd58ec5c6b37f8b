/*
 * Finds the bug handler library. It looks first in the folder of the running executable, read from
 * /proc/self/exe, and then by bare name on the loader's search path. The constructor keeps the
 * first candidate that loads and resolves.
 */
#include "platform/linux/crash_reporter_linux.h"

#include <dlfcn.h>

#include "platform/linux/read_link.h"

namespace zq {
namespace {

constexpr char kLibraryName[] = "libZQBugHandler.so";

}  // namespace

LinuxCrashReporter::LinuxCrashReporter(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) continue;
    // On success the library stays loaded for good; otherwise it is closed and the next candidate
    // is tried.
    if (Resolve([library](const char* name) { return dlsym(library, name); })) return;
    dlclose(library);
  }
}

std::vector<std::string> CrashReporterCandidates() {
  std::vector<std::string> candidates;
  const std::optional<std::string> executable = ReadLink("/proc/self/exe");
  // A link with no '/' gives no folder, so only the bare name is tried.
  if (executable && executable->find('/') != std::string::npos) {
    candidates.push_back(executable->substr(0, executable->rfind('/') + 1) + kLibraryName);
  }
  candidates.push_back(kLibraryName);
  return candidates;
}

std::unique_ptr<CrashReporter> LoadCrashReporter() {
  return std::make_unique<LinuxCrashReporter>(CrashReporterCandidates());
}

}  // namespace zq
