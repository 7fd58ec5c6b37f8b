// A Windows program that sets up ZQBugHandler.dll, from its own folder, as
// the host does at start-up and then faults with an access violation.
//   crash_victim_win.exe FOLDER
// FOLDER is the report folder. Exits with 3 when the library or one of its
// entries is missing, so that a test tells that apart from the crash.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "bug_handler/bug_handler_abi.h"

namespace {

const zq_char16* Units(const wchar_t* text) { return reinterpret_cast<const zq_char16*>(text); }

template <typename Function>
Function Entry(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) return 2;
  wchar_t own_path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own_path, MAX_PATH);
  std::wstring library_path(own_path, length);
  library_path = library_path.substr(0, library_path.find_last_of(L'\\') + 1) + L"ZQBugHandler.dll";
  const HMODULE library = LoadLibraryW(library_path.c_str());
  if (library == nullptr) return 3;
  const auto set_folder = Entry<zq_set_bug_report_root_dir_fn>(library, ZQ_SET_BUG_REPORT_ROOT_DIR);
  const auto set_peer_id = Entry<zq_set_peer_id_fn>(library, ZQ_SET_PEER_ID);
  const auto init = Entry<zq_init_bug_handler_fn>(library, ZQ_INIT_BUG_HANDLER);
  const auto show_mode = Entry<zq_set_report_show_mode_fn>(library, ZQ_SET_REPORT_SHOW_MODE);
  if (set_folder == nullptr || set_peer_id == nullptr || init == nullptr || show_mode == nullptr) return 3;
  const int results[] = {
      set_folder(Units(argv[1])),
      set_peer_id("0123456789ABCDEF"),
      init(Units(L"native messaging host"), 0, 0, Units(L"zq_ext_chrome"), Units(L"1.0.0.7")),
      show_mode(1),
  };
  std::printf("set-up: %d %d %d %d\n", results[0], results[1], results[2], results[3]);
  std::fflush(stdout);
  // Read through a volatile pointer, so that the compiler cannot see the
  // null and put a trap of its own in place of the fault.
  volatile int* volatile target = nullptr;
  *target = 1;
  return 0;
}
