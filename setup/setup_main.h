// zq_ext_chrome_setup COMMAND [ARGUMENTS...]: looks after the host's
// installation. Each command lives in a file of its own; each system's
// main() turns its command line into UTF-8, builds the platform and the
// system's parts of the setup program, and calls SetupMain.
#ifndef ZQ_SETUP_SETUP_MAIN_H_
#define ZQ_SETUP_SETUP_MAIN_H_

#include <string>
#include <vector>

#include "setup/setup_system.h"

namespace zq {

// Runs the command named by arguments[0] (the program's name left out) with
// the rest over `system`. "--help" and "-h" print the usage on stdout,
// "--version" the version; both return 0. Returns the command's exit
// status, or 2 for an unknown command.
int SetupMain(SetupSystem& system, const std::vector<std::string>& arguments);

}  // namespace zq

#endif  // ZQ_SETUP_SETUP_MAIN_H_
