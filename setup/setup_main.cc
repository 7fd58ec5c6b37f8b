/*
 * Sends the first argument to one command from a fixed table; help and version are handled before
 * the table is searched. Each entry pairs a name, its usage text and a run function. Both
 * PrintUsage and the lookup in SetupMain skip the agent entry when the system has no agent. The
 * chosen command gets the arguments after its name and returns the exit status.
 */
#include "setup/setup_main.h"

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "setup/check_command.h"
#include "setup/install_command.h"
#include "setup/reports_command.h"

namespace zq {
namespace {

// Fits system.agent to the table's function-pointer type. Its address also marks the agent entry
// in Offers.
int RunAgent(SetupSystem& system, const std::vector<std::string>& arguments) { return system.agent(arguments); }

struct Command {
  const char* name;
  const char* usage;
  int (*run)(SetupSystem& system, const std::vector<std::string>& arguments);
};

// The usage lists the commands in this order.
constexpr Command kCommands[] = {
    {"install",
     "install [--system] [--host PATH] [--chrome-extension ID]... [--firefox-addon ID]... [--browser NAME]...\n"
     "      writes the host's manifests and registers them where each browser (found, or named) reads them, for this\n"
     "      user or every user",
     RunInstallCommand},
    {"uninstall", "uninstall [--system] [--browser NAME]...\n      removes the manifests that install wrote",
     RunUninstallCommand},
    {"check", "check [--browser NAME]...\n      tells why a browser cannot find or start the host", RunCheckCommand},
    {"reports", "reports [--show N]\n      lists the crash reports, newest first, or prints report N", RunReportsCommand},
    {"agent",
     "agent install [--system] [--agent PATH] [--force] | agent uninstall [--system] | agent check [--system]\n"
     "      registers the download agent for this user or every user, removes it, or checks that it works",
     RunAgent},
};

// Whether the system has `command`.
bool Offers(const SetupSystem& system, const Command& command) { return command.run != RunAgent || system.agent; }

void PrintUsage(const SetupSystem& system, std::ostream& out) {
  out << "usage: zq_ext_chrome_setup COMMAND [ARGUMENTS...]\ncommands:\n";
  for (const Command& command : kCommands) {
    if (Offers(system, command)) out << "  " << command.usage << "\n";
  }
}

}  // namespace

int SetupMain(SetupSystem& system, const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    PrintUsage(system, std::cerr);
    // 2 is the same value as kUsageError.
    return 2;
  }
  const std::string& name = arguments.front();
  // Help and version are recognized only as the first argument, so "install --help" is passed on
  // to install.
  if (name == "--help" || name == "-h") {
    PrintUsage(system, std::cout);
    return 0;
  }
  if (name == "--version") {
    std::cout << "zq_ext_chrome_setup " << ZQ_SETUP_VERSION << "\n";
    return 0;
  }
  // An agent command on a system without an agent falls through to "no command".
  for (const Command& command : kCommands) {
    if (name == command.name && Offers(system, command)) {
      // The command's own name is left out of what it receives.
      return command.run(system, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
  }
  std::cerr << "zq_ext_chrome_setup: no command \"" << name << "\"\n";
  PrintUsage(system, std::cerr);
  return 2;
}

}  // namespace zq
