// The command line in UTF-16, as Windows keeps it, turned into UTF-8.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win/win_text.h"
#include "setup/setup_main.h"

namespace zq {
namespace {

int WinSetupMain() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return 2;
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(words[i]));
  LocalFree(words);
  return SetupMain(arguments);
}

}  // namespace
}  // namespace zq

int main() { return zq::WinSetupMain(); }
