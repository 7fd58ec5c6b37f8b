// "reports" is not offered on Windows yet: it names the folder instead.
#include <windows.h>

#include <iostream>

#include "platform/win/win_text.h"
#include "setup/reports_command.h"

namespace zq {

int RunReportsCommand(SetupSystem&, const std::vector<std::string>&) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  const std::string folder = length == 0 || length > MAX_PATH ? std::string("%TEMP%\\")
                                                              : WideToUtf8(std::wstring(temp, length));
  std::cerr << "zq_ext_chrome_setup: reports is not available on Windows; the crash reports (.txt and .dmp) are in "
            << folder << "Quorrel Network\\zq_ext_chrome\n";
  return 1;
}

}  // namespace zq
