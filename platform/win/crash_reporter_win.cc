#include <windows.h>

#include <string>
#include <vector>

#include "platform/bug_handler_abi.h"
#include "platform/crash_reporter.h"

namespace zq {
namespace {

constexpr wchar_t kLibraryName[] = L"ZQBugHandler.dll";

std::vector<zq_char16> Units(std::u16string_view text) {
  std::vector<zq_char16> units(text.begin(), text.end());
  units.push_back(0);
  return units;
}

template <typename Function>
Function Entry(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// ZQBugHandler.dll from the executable's own folder only: a library of that
// name in the current folder or on PATH is never loaded in its place.
class WinCrashReporter : public CrashReporter {
 public:
  WinCrashReporter() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
      length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0 || length < path.size() || path.size() >= 32768) break;
      path.resize(path.size() * 2);
    }
    if (length == 0 || length >= path.size()) return;
    path.resize(length);
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return;
    path = path.substr(0, slash + 1) + kLibraryName;
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) return;
    set_bug_report_root_dir_ = Entry<zq_set_bug_report_root_dir_fn>(library, ZQ_SET_BUG_REPORT_ROOT_DIR);
    set_peer_id_ = Entry<zq_set_peer_id_fn>(library, ZQ_SET_PEER_ID);
    init_bug_handler_ = Entry<zq_init_bug_handler_fn>(library, ZQ_INIT_BUG_HANDLER);
    set_report_show_mode_ = Entry<zq_set_report_show_mode_fn>(library, ZQ_SET_REPORT_SHOW_MODE);
    if (set_bug_report_root_dir_ && set_peer_id_ && init_bug_handler_ && set_report_show_mode_) return;
    set_bug_report_root_dir_ = nullptr;
    set_peer_id_ = nullptr;
    init_bug_handler_ = nullptr;
    set_report_show_mode_ = nullptr;
    FreeLibrary(library);
  }

  void SetBugReportRootDir(std::u16string_view path) override {
    if (loaded()) set_bug_report_root_dir_(Units(path).data());
  }
  void SetPeerID(std::string_view peer_id) override {
    if (loaded()) set_peer_id_(std::string(peer_id).c_str());
  }
  void InitBugHandler(std::u16string_view description, int reserved1, int reserved2, std::u16string_view app_name,
                      std::u16string_view version) override {
    if (loaded()) {
      init_bug_handler_(Units(description).data(), reserved1, reserved2, Units(app_name).data(),
                        Units(version).data());
    }
  }
  void SetReportShowMode(int mode) override {
    if (loaded()) set_report_show_mode_(mode);
  }

 private:
  bool loaded() const { return set_bug_report_root_dir_ != nullptr; }

  zq_set_bug_report_root_dir_fn set_bug_report_root_dir_ = nullptr;
  zq_set_peer_id_fn set_peer_id_ = nullptr;
  zq_init_bug_handler_fn init_bug_handler_ = nullptr;
  zq_set_report_show_mode_fn set_report_show_mode_ = nullptr;
};

}  // namespace

// The library stays loaded to process exit: its handler lives in it.
std::unique_ptr<CrashReporter> LoadCrashReporter() { return std::make_unique<WinCrashReporter>(); }

}  // namespace zq
