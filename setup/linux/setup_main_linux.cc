// The composition root of the setup program on Linux: the platform, the
// manifest folders of the environment it runs in, and the probe. The
// arguments are UTF-8 already.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/linux/agent_command_linux.h"
#include "setup/linux/check_shared_linux.h"
#include "setup/linux/linux_host_registrations.h"
#include "setup/setup_main.h"

namespace zq {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Colour only on a terminal that takes it, and not when NO_COLOR is set.
bool StdoutTakesColour() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && std::getenv("NO_COLOR") == nullptr && term && std::strcmp(term, "dumb") != 0;
}

int LinuxSetupMain(const std::vector<std::string>& arguments) {
  const std::unique_ptr<SystemPlatform> system_platform = MakeSystemPlatform();
  Platform& platform = system_platform->platform();
  LinuxHostRegistrations registrations(platform, SetupEnvironment::From(Variable), Variable("SUDO_USER"));
  PipeHostProbe probe;
  const bool colour = StdoutTakesColour();
  SetupSystem system{platform, registrations, probe, colour,
                     [&platform](Findings& findings) { CheckSharedParts(platform, findings); },
                     [&platform, colour](const std::vector<std::string>& agent_arguments) {
                       return RunAgentCommand(platform, colour, agent_arguments);
                     }};
  return SetupMain(system, arguments);
}

}  // namespace
}  // namespace zq

int main(int argc, char** argv) { return zq::LinuxSetupMain(std::vector<std::string>(argv + 1, argv + argc)); }
