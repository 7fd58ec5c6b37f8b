// The composition root of the setup program on Linux: the arguments are
// UTF-8 already.
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/setup_main.h"

int main(int argc, char** argv) {
  const std::unique_ptr<zq::SystemPlatform> system = zq::MakeSystemPlatform();
  return zq::SetupMain(system->platform(), std::vector<std::string>(argv + 1, argv + argc));
}
