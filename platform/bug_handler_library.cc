/*
 * Binds the four crash reporter exports through a lookup supplied by the platform layer. Each
 * CrashReporter call is forwarded to its export, with text turned into the NUL-terminated forms
 * the exports take.
 */
#include "platform/bug_handler_library.h"

namespace zq {
namespace {

// `text` as NUL-terminated UTF-16 units of the library's type.
std::vector<zq_char16> Units(std::u16string_view text) {
  // The vector returned here is a temporary in the caller's full expression. It lives until the
  // export returns, so the pointer from data() stays valid for the whole call.
  std::vector<zq_char16> units(text.begin(), text.end());
  units.push_back(0);
  return units;
}

template <typename Function>
Function Entry(const BugHandlerLibrary::Lookup& lookup, const char* name) {
  return reinterpret_cast<Function>(lookup(name));
}

}  // namespace

bool BugHandlerLibrary::Resolve(const Lookup& lookup) {
  set_bug_report_root_dir_ = Entry<zq_set_bug_report_root_dir_fn>(lookup, ZQ_SET_BUG_REPORT_ROOT_DIR);
  set_peer_id_ = Entry<zq_set_peer_id_fn>(lookup, ZQ_SET_PEER_ID);
  init_bug_handler_ = Entry<zq_init_bug_handler_fn>(lookup, ZQ_INIT_BUG_HANDLER);
  set_report_show_mode_ = Entry<zq_set_report_show_mode_fn>(lookup, ZQ_SET_REPORT_SHOW_MODE);
  // All or nothing: loaded() tests only init_bug_handler_, so every entry is cleared when any one
  // is missing. Otherwise a partly resolved library would pass that test.
  if (set_bug_report_root_dir_ && set_peer_id_ && init_bug_handler_ && set_report_show_mode_) return true;
  set_bug_report_root_dir_ = nullptr;
  set_peer_id_ = nullptr;
  init_bug_handler_ = nullptr;
  set_report_show_mode_ = nullptr;
  return false;
}

void BugHandlerLibrary::SetBugReportRootDir(std::u16string_view path) {
  if (loaded()) set_bug_report_root_dir_(Units(path).data());
}

void BugHandlerLibrary::SetPeerID(std::string_view peer_id) {
  // The copy into std::string supplies the NUL that a string_view need not have.
  if (loaded()) set_peer_id_(std::string(peer_id).c_str());
}

void BugHandlerLibrary::InitBugHandler(std::u16string_view description, int reserved1, int reserved2,
                                       std::u16string_view app_name, std::u16string_view version) {
  if (loaded()) {
    init_bug_handler_(Units(description).data(), reserved1, reserved2, Units(app_name).data(),
                      Units(version).data());
  }
}

void BugHandlerLibrary::SetReportShowMode(int mode) {
  if (loaded()) set_report_show_mode_(mode);
}

}  // namespace zq
