// The composition root of the setup program on Windows: the command line in
// UTF-16, as Windows keeps it, turned into UTF-8; the platform, the
// registrations in the registry and the probe.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win/win_text.h"
#include "setup/setup_main.h"
#include "setup/win/console_output.h"
#include "setup/win/win_host_registrations.h"

namespace zq {
namespace {

int WinSetupMain() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return 2;
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(words[i]));
  LocalFree(words);
  const std::unique_ptr<SystemPlatform> system_platform = MakeSystemPlatform();
  WinHostRegistrations registrations(system_platform->platform());
  PipeHostProbe probe;
  const ConsoleOutput console;
  SetupSystem system{system_platform->platform(), registrations, probe, /*colour=*/false, {}, {}};
  return SetupMain(system, arguments);
}

}  // namespace
}  // namespace zq

int main() { return zq::WinSetupMain(); }
