// A download manager as the host finds it: its version, and the test agent
// registered under the agent's ProgID, with what the agent was asked read
// back. On Linux these are files of the tree (tests/e2e/linux/); on Windows
// keys of the machine's registry (tests/e2e/win/), removed when the object
// goes, so that managers must not overlap in time there. Also the fixture
// of the "GetQuorrelInfo" tests, which both systems share.
#ifndef ZQ_TESTS_E2E_MANAGER_FIXTURE_H_
#define ZQ_TESTS_E2E_MANAGER_FIXTURE_H_

#include <json/json.h>

#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/request_texts.h"

namespace zq {

class TestManager {
 public:
  explicit TestManager(const HostTree& tree);
  ~TestManager();
  TestManager(const TestManager&) = delete;
  TestManager& operator=(const TestManager&) = delete;

  void SetVersion(const std::string& version);
  // Registers the agent and returns the environment entries that make it
  // log its calls; `settings` are further QA_TEST_* entries it obeys.
  std::vector<std::string> RegisterAgent(std::vector<std::string> settings = {});
  // The calls the agent logged, in order (ParseAgentCalls).
  Calls AgentCalls() const;
  // The agent's log itself, one JSON object per line.
  std::string AgentLog() const { return ReadFile(LogPath()).value_or(""); }

 private:
  std::string LogPath() const { return tree_.root() + "/agent-calls.jsonl"; }

  const HostTree& tree_;
};

class QuorrelInfoTest : public testing::Test {
 protected:
  // The result object of a "GetQuorrelInfo" reply; null when the reply is
  // not one.
  static Json::Value Info(Host& host) {
    const std::string reply = host.Ask(R"({"funcName":"GetQuorrelInfo"})");
    const Json::Value result = SingleResult(reply);
    if (result.isNull()) ADD_FAILURE() << "reply: " << reply.substr(0, 300);
    return result;
  }

  HostTree tree_;
};

}  // namespace zq

#endif  // ZQ_TESTS_E2E_MANAGER_FIXTURE_H_
