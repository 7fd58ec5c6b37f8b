// zq_ext_chrome_setup COMMAND [ARGUMENTS...]: looks after the host's
// installation. Each command lives in a file of its own; each system's
// main() turns its command line into UTF-8 and calls SetupMain.
#ifndef ZQ_TOOLS_SETUP_SETUP_MAIN_H_
#define ZQ_TOOLS_SETUP_SETUP_MAIN_H_

#include <string>
#include <vector>

namespace zq {

// Runs the command named by arguments[0] (the program's name left out) with
// the rest. Returns the command's exit status, or 2 for an unknown command.
int SetupMain(const std::vector<std::string>& arguments);

}  // namespace zq

#endif  // ZQ_TOOLS_SETUP_SETUP_MAIN_H_
