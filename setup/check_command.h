// "zq_ext_chrome_setup check": for people whose browser cannot find or start
// the host. Looks at every browser found on the machine (or those named) and
// at what the host shares with the download manager.
#ifndef ZQ_SETUP_CHECK_COMMAND_H_
#define ZQ_SETUP_CHECK_COMMAND_H_

#include <string>
#include <vector>

#include "setup/setup_system.h"

namespace zq {

// check [--browser NAME]...
// Prints one line per finding on stdout (coloured on a terminal): for each
// browser its manifests, their fields, the host they name and whether it
// answers "GetQuorrelInfo" within 5 s; then the BHO folder, the download
// manager's agent and the newest crash report. Returns 0 when at least one
// browser has a manifest it accepts whose host answers, 2 for bad usage,
// else 1. A missing BHO folder or agent is only a warning.
// On Windows, where browsers cannot be found, it checks every browser, or those named:
// the registry keys in the browser's lookup order (noting a per-user key that
// hides a machine-wide one), the manifest the first names, and its host; it
// returns 0 only when every browser checked works.
int RunCheckCommand(SetupSystem& system, const std::vector<std::string>& arguments);

}  // namespace zq

#endif  // ZQ_SETUP_CHECK_COMMAND_H_
