// What the setup program's commands run over, built by each system's main():
// the platform, the host's registrations with the browsers, the probe that
// asks a host for its version, and what the system adds to "check".
#ifndef ZQ_SETUP_SETUP_SYSTEM_H_
#define ZQ_SETUP_SETUP_SYSTEM_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/check_findings.h"
#include "setup/host_probe.h"
#include "setup/host_registrations.h"

namespace zq {

struct SetupSystem {
  Platform& platform;
  HostRegistrations& registrations;
  HostProbe& probe;
  // Findings are painted: stdout is a terminal that takes colour.
  bool colour = false;
  // Adds check's findings on what the host shares with the download
  // manager; empty where there are none to add.
  std::function<void(Findings&)> check_shared;
  // Runs "agent ARGUMENTS..."; empty where there is no download agent of
  // ours to register, and the command is then unknown.
  std::function<int(const std::vector<std::string>& arguments)> agent;
};

}  // namespace zq

#endif  // ZQ_SETUP_SETUP_SYSTEM_H_
