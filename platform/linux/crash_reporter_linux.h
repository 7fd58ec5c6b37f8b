#ifndef ZQ_PLATFORM_LINUX_CRASH_REPORTER_LINUX_H_
#define ZQ_PLATFORM_LINUX_CRASH_REPORTER_LINUX_H_

#include <string>
#include <vector>

#include "platform/bug_handler_abi.h"
#include "platform/crash_reporter.h"

namespace zq {

// The library loaded with dlopen from the first of `candidates` (paths, or
// bare names that the system's library path resolves) that loads and
// exports all four entries. With none, every call does nothing. Not
// thread-safe; the library is never unloaded.
class LinuxCrashReporter : public CrashReporter {
 public:
  explicit LinuxCrashReporter(const std::vector<std::string>& candidates);

  // True when a library was found.
  bool loaded() const { return init_bug_handler_ != nullptr; }

  void SetBugReportRootDir(std::u16string_view path) override;
  void SetPeerID(std::string_view peer_id) override;
  void InitBugHandler(std::u16string_view description, int reserved1, int reserved2, std::u16string_view app_name,
                      std::u16string_view version) override;
  void SetReportShowMode(int mode) override;

 private:
  zq_set_bug_report_root_dir_fn set_bug_report_root_dir_ = nullptr;
  zq_set_peer_id_fn set_peer_id_ = nullptr;
  zq_init_bug_handler_fn init_bug_handler_ = nullptr;
  zq_set_report_show_mode_fn set_report_show_mode_ = nullptr;
};

// Where LoadCrashReporter looks: the executable's folder, then the bare name.
std::vector<std::string> CrashReporterCandidates();

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_CRASH_REPORTER_LINUX_H_
