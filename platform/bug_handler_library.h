// The crash reporter as the four entries of a loaded ZQBugHandler library
// (bug_handler/bug_handler_abi.h), found by name. Each platform layer loads the
// library its own way and hands over a lookup of its exports.
#ifndef ZQ_PLATFORM_BUG_HANDLER_LIBRARY_H_
#define ZQ_PLATFORM_BUG_HANDLER_LIBRARY_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bug_handler/bug_handler_abi.h"
#include "platform/crash_reporter.h"

namespace zq {

class BugHandlerLibrary : public CrashReporter {
 public:
  // The address of an export of the library, null when it has none.
  using Lookup = std::function<void*(const char* name)>;

  // Keeps the entries when all four resolve, and none otherwise; true when
  // they were kept.
  bool Resolve(const Lookup& lookup);
  bool loaded() const { return init_bug_handler_ != nullptr; }

  // Without the entries, every call does nothing.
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

}  // namespace zq

#endif  // ZQ_PLATFORM_BUG_HANDLER_LIBRARY_H_
