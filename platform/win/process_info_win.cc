/*
 * Answers questions about processes. The current ID and executable path come from direct calls,
 * and a process's parent and image name from scanning a fresh Toolhelp snapshot for its ID. A
 * missing process, a failed snapshot or a failed path call gives nullopt.
 */
#include "platform/win/process_info_win.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/win/unique_handle.h"
#include "platform/win/win_text.h"

namespace zq {
namespace {

std::optional<PROCESSENTRY32W> FindProcess(uint32_t pid) {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return std::nullopt;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == pid) return entry;
  }
  return std::nullopt;
}

}  // namespace

uint32_t WinProcessInfo::CurrentProcessId() { return GetCurrentProcessId(); }

std::optional<std::string> WinProcessInfo::ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // When the path does not fit, GetModuleFileNameW truncates it and returns the buffer size, so
    // the buffer doubles: 260, 520 and so on up to 33280. If 33280 is still full, the result is
    // nullopt.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) return WideToUtf8(std::wstring_view(path.data(), length));
    if (path.size() >= 32768) return std::nullopt;
    path.resize(path.size() * 2);
  }
}

std::optional<uint32_t> WinProcessInfo::ParentProcessId(uint32_t pid) {
  const std::optional<PROCESSENTRY32W> entry = FindProcess(pid);
  if (!entry) return std::nullopt;
  return entry->th32ParentProcessID;
}

std::optional<std::string> WinProcessInfo::ImageName(uint32_t pid) {
  const std::optional<PROCESSENTRY32W> entry = FindProcess(pid);
  if (!entry) return std::nullopt;
  std::wstring_view name(entry->szExeFile);
  // Any folder part of szExeFile is cut at its last separator of either kind, leaving only the
  // name.
  const size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
  return WideToUtf8(name);
}

}  // namespace zq
