#include <windows.h>

#include <string>
#include <vector>

#include "platform/bug_handler_library.h"

namespace zq {
namespace {

constexpr wchar_t kLibraryName[] = L"ZQBugHandler.dll";

// ZQBugHandler.dll from the executable's own folder only: a library of that
// name in the current folder or on PATH is never loaded in its place.
class WinCrashReporter : public BugHandlerLibrary {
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
    const auto lookup = [library](const char* name) {
      return reinterpret_cast<void*>(GetProcAddress(library, name));
    };
    if (!Resolve(lookup)) FreeLibrary(library);
  }
};

}  // namespace

// The library stays loaded to process exit: its handler lives in it.
std::unique_ptr<CrashReporter> LoadCrashReporter() { return std::make_unique<WinCrashReporter>(); }

}  // namespace zq
