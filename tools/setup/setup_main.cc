// zq_ext_chrome_setup COMMAND [ARGUMENTS...]: looks after the host's
// installation. Each command lives in a file of its own and is listed in
// kCommands. Exit status: the command's, or 2 for an unknown command.

#include <iostream>
#include <string>
#include <vector>

#include "tools/setup/check_command.h"
#include "tools/setup/install_command.h"
#include "tools/setup/reports_command.h"

namespace zq {
namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const std::vector<std::string>& arguments);
};

constexpr Command kCommands[] = {
    {"install",
     "install [--system] [--host PATH] [--chrome-extension ID]... [--firefox-addon ID]... [--browser NAME]...\n"
     "      writes the host's manifest where each browser found (or named) reads it, for this user or every user",
     RunInstallCommand},
    {"uninstall", "uninstall [--system] [--browser NAME]...\n      removes the manifests that install wrote",
     RunUninstallCommand},
    {"check", "check [--browser NAME]...\n      tells why a browser cannot find or start the host", RunCheckCommand},
    {"reports", "reports [--show N]\n      lists the crash reports, newest first, or prints report N", RunReportsCommand},
};

int Usage() {
  std::cerr << "usage: zq_ext_chrome_setup COMMAND [ARGUMENTS...]\ncommands:\n";
  for (const Command& command : kCommands) std::cerr << "  " << command.usage << "\n";
  return 2;
}

int SetupMain(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string name = argv[1];
  for (const Command& command : kCommands) {
    if (name == command.name) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::cerr << "zq_ext_chrome_setup: no command \"" << name << "\"\n";
  return Usage();
}

}  // namespace
}  // namespace zq

int main(int argc, char** argv) { return zq::SetupMain(argc, argv); }
