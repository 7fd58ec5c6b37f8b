// "zq_ext_chrome_setup agent": registers the download agent, the library
// that hands the host's download batches to aria2, in a classes file
// (HKCR.ini) that the host reads: this user's, or with --system the
// machine-wide one.
#ifndef ZQ_SETUP_LINUX_AGENT_COMMAND_LINUX_H_
#define ZQ_SETUP_LINUX_AGENT_COMMAND_LINUX_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zq {

// agent install [--system] [--agent PATH] [--force]
//   Writes the agent's two entries; the library defaults to
//   libzq_aria2_agent.so beside the setup program and must exist. Refuses to
//   take the ProgID from another class id or library unless --force.
// agent uninstall [--system]
//   Removes the entries that name our class id, and the file when nothing
//   else is left in it.
// agent check [--system]
//   Prints whether the registration is there, whether the library loads,
//   and the agent's own findings (CheckSetup); 0 when all is well.
// Every other section and line of the file stays as it was. 2 for bad
// usage, 1 for a failure.
int RunAgentCommand(Platform& platform, bool colour, const std::vector<std::string>& arguments);

}  // namespace zq

#endif  // ZQ_SETUP_LINUX_AGENT_COMMAND_LINUX_H_
