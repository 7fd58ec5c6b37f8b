#include "platform/linux/crash_reporter_linux.h"

#include <dlfcn.h>

#include "platform/linux/read_link.h"

namespace zq {
namespace {

constexpr char kLibraryName[] = "libZQBugHandler.so";

// `text` as NUL-terminated UTF-16 units of the library's type.
std::vector<zq_char16> Units(std::u16string_view text) {
  std::vector<zq_char16> units(text.begin(), text.end());
  units.push_back(0);
  return units;
}

template <typename Function>
Function Entry(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

LinuxCrashReporter::LinuxCrashReporter(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) continue;
    set_bug_report_root_dir_ = Entry<zq_set_bug_report_root_dir_fn>(library, ZQ_SET_BUG_REPORT_ROOT_DIR);
    set_peer_id_ = Entry<zq_set_peer_id_fn>(library, ZQ_SET_PEER_ID);
    init_bug_handler_ = Entry<zq_init_bug_handler_fn>(library, ZQ_INIT_BUG_HANDLER);
    set_report_show_mode_ = Entry<zq_set_report_show_mode_fn>(library, ZQ_SET_REPORT_SHOW_MODE);
    if (set_bug_report_root_dir_ && set_peer_id_ && init_bug_handler_ && set_report_show_mode_) return;
    set_bug_report_root_dir_ = nullptr;
    set_peer_id_ = nullptr;
    init_bug_handler_ = nullptr;
    set_report_show_mode_ = nullptr;
    dlclose(library);
  }
}

void LinuxCrashReporter::SetBugReportRootDir(std::u16string_view path) {
  if (loaded()) set_bug_report_root_dir_(Units(path).data());
}

void LinuxCrashReporter::SetPeerID(std::string_view peer_id) {
  if (loaded()) set_peer_id_(std::string(peer_id).c_str());
}

void LinuxCrashReporter::InitBugHandler(std::u16string_view description, int reserved1, int reserved2,
                                        std::u16string_view app_name, std::u16string_view version) {
  if (loaded()) {
    init_bug_handler_(Units(description).data(), reserved1, reserved2, Units(app_name).data(),
                      Units(version).data());
  }
}

void LinuxCrashReporter::SetReportShowMode(int mode) {
  if (loaded()) set_report_show_mode_(mode);
}

std::vector<std::string> CrashReporterCandidates() {
  std::vector<std::string> candidates;
  const std::optional<std::string> executable = ReadLink("/proc/self/exe");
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
