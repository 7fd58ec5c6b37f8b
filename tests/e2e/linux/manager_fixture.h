// A download manager in a tree: its version in the registry, and the test
// agent library registered, with what the agent was asked read back.
#ifndef ZQ_TESTS_E2E_LINUX_MANAGER_FIXTURE_H_
#define ZQ_TESTS_E2E_LINUX_MANAGER_FIXTURE_H_

#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/request_texts.h"

namespace zq {

inline void SetManagerVersion(const HostTree& tree, const std::string& version) {
  const std::string folder = tree.sysroot() + "/etc/quorrel/registry";
  MakeFolders(folder);
  WriteFile(folder + "/HKLM.ini",
            "[SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd]\nVersion=" + version + "\n");
}

inline std::string AgentLogPath(const HostTree& tree) { return tree.root() + "/agent-calls.jsonl"; }

// Registers the agent under the ProgID and returns the environment that
// makes it log its calls; `settings` are further QA_TEST_* entries.
inline std::vector<std::string> RegisterTestAgent(const HostTree& tree, std::vector<std::string> settings = {}) {
  const std::string folder = tree.sysroot() + "/etc/quorrel/registry";
  MakeFolders(folder);
  WriteFile(folder + "/HKCR.ini",
            "[QuorrelAgent.Agent\\CLSID]\n@={5A1B2C3D-0000-4000-8000-00000000AB01}\n"
            "[CLSID\\{5A1B2C3D-0000-4000-8000-00000000AB01}\\InprocServer32]\n@=" ZQ_TEST_AGENT_PATH "\n");
  settings.push_back("QA_TEST_LOG=" + AgentLogPath(tree));
  return settings;
}

// The calls the agent logged, in order (ParseAgentCalls).
inline std::vector<std::string> AgentCalls(const HostTree& tree) {
  return ParseAgentCalls(ReadFile(AgentLogPath(tree)).value_or(""));
}

}  // namespace zq

#endif  // ZQ_TESTS_E2E_LINUX_MANAGER_FIXTURE_H_
