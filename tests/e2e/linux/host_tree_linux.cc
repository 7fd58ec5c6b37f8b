// The harness's tree on Linux: every folder the host uses is in it.
#include <stdlib.h>

#include <fstream>

#include "tests/e2e/host_process.h"

namespace zq {

// The root goes under TMPDIR, or under /tmp when TMPDIR is unset or empty. mkdtemp fills in the
// X's in place. A failure is recorded, but the tree is still built.
HostTree::HostTree() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zq-e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  root_ = pattern;
  bho_ = data_home() + "/Quorrel Network/Quorrel/BHO";
  for (const std::string& folder : {home(), data_home(), temp(), sysroot()}) MakeFolders(folder);
}

// Removes everything the tree holds.
HostTree::~HostTree() { RemoveTree(root_); }

// Builds the environment from nothing, so the host sees only these variables, plus whatever extra
// brings in.
std::vector<std::string> HostTree::Environment(const std::vector<std::string>& extra) const {
  const char* path = getenv("PATH");
  std::vector<std::string> environment = {
      "HOME=" + home(),
      "XDG_DATA_HOME=" + data_home(),
      "TMPDIR=" + temp(),
      "QUORREL_SYSROOT=" + sysroot(),
      std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
  };
  // Sanitizer settings of the test run reach the host too.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  return MergeEnvironment(std::move(environment), extra);
}

// On Linux a build path is used as it stands.
std::string SystemPath(const std::string& build_path) { return build_path; }

// Reads the VmHWM line, the peak resident size in kB; stol skips the spaces and stops at " kB".
// The result is -1 when no such line can be read.
long Host::PeakMemoryKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace zq
