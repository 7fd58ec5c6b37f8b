/*
 * Opens a URL for the user in one of two ways: through the shell's registered handler, or by
 * starting Internet Explorer directly as a fallback. Both take UTF-8 and report a Status that
 * names the URL or the program on failure.
 */
#include "platform/win/launcher_win.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win/unique_handle.h"
#include "platform/win/win_status.h"
#include "platform/win/win_text.h"

namespace zq {

Status WinLauncher::OpenWithDesktopHandler(const std::string& url) {
  const std::wstring wide = WinWide(Utf8ToWide(url));
  // Values above 32 mean the handler was started.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result > 32) return Status::Ok();
  return Status::Failed("open " + url + ": ShellExecuteW returned " + std::to_string(result));
}

Status WinLauncher::StartFallbackBrowser(const std::string& url) {
  wchar_t program_files[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"ProgramFiles", program_files, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return Status::Failed("fallback browser: no Program Files folder");
  const std::wstring browser = std::wstring(program_files, length) + L"\\Internet Explorer\\iexplore.exe";
  // Both paths are quoted so that spaces in Program Files or in the URL stay within one argument.
  // CreateProcessW may write into its command line, which is why it gets a mutable string through
  // data().
  std::wstring command = L"\"" + browser + L"\" \"" + WinWide(Utf8ToWide(url)) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(browser.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return Win32Status(GetLastError(), "start", WideToUtf8(browser));
  }
  // Never waited for: the browser may outlive the host.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return Status::Ok();
}

}  // namespace zq
