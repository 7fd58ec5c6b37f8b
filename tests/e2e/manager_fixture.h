// A download manager in a tree: its version in the registry, and the test
// agent library registered, with what the agent was asked read back.
#ifndef ZQ_TESTS_E2E_MANAGER_FIXTURE_H_
#define ZQ_TESTS_E2E_MANAGER_FIXTURE_H_

#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"

namespace zq {

// One line of JSON, non-ASCII text as it is.
inline std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  compact["emitUTF8"] = true;
  return Json::writeString(compact, value);
}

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

// The calls the agent logged, in order, as "create", "lookup NAME",
// "release" and "METHOD" followed by the arguments in declared order
// (the agent receives them last to first).
inline std::vector<std::string> AgentCalls(const HostTree& tree) {
  std::vector<std::string> calls;
  std::istringstream log(ReadFile(AgentLogPath(tree)).value_or(""));
  std::string line;
  while (std::getline(log, line)) {
    Json::Value entry;
    Json::Reader().parse(line, entry);
    const std::string call = entry["call"].asString();
    if (call == "lookup") {
      calls.push_back("lookup " + entry["name"].asString());
    } else if (call == "invoke") {
      Json::Value declared(Json::arrayValue);
      const Json::Value& received = entry["received"];
      for (Json::ArrayIndex i = received.size(); i > 0; --i) declared.append(received[i - 1]);
      calls.push_back(entry["method"].asString() + CompactJson(declared));
    } else {
      calls.push_back(call);
    }
  }
  return calls;
}

}  // namespace zq

#endif  // ZQ_TESTS_E2E_MANAGER_FIXTURE_H_
