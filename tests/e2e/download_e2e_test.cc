// "DownLoadByQuorrel" on the real executable, with a real agent library.
#include <string>
#include <vector>

#include "tests/e2e/manager_fixture.h"

namespace zq {
namespace {

const std::string m = kTaskMarker;

// The calls split into connections, each ending with its release.
std::vector<Calls> Connections(const Calls& calls) {
  std::vector<Calls> connections(1);
  for (const std::string& call : calls) {
    connections.back().push_back(call);
    if (call == "release") connections.emplace_back();
  }
  if (connections.back().empty()) connections.pop_back();
  return connections;
}

class DownloadTest : public testing::Test {
 protected:
  // Sends one batch to a fresh host and returns the agent's calls.
  Calls Run(const std::string& text, const std::vector<std::string>& settings = {}) {
    HostTree tree;
    TestManager manager(tree);
    Host host(tree, manager.RegisterAgent(settings));
    host.ExpectNoReply(DownloadRequest(text));
    EXPECT_EQ(host.Finish(), 1);
    return manager.AgentCalls();
  }
};

TEST_F(DownloadTest, HandsBatchesToTheAgent) {
  for (const HandOffCase& c : HandOffCases()) EXPECT_EQ(Run(c.text), Batch(c.invoked)) << c.name;
}

// One host, one request after another: each has a connection of its own,
// released before the next.
TEST_F(DownloadTest, EachRequestHasAConnectionOfItsOwn) {
  const std::vector<HandOffCase> cases = HandOffCases();
  HostTree tree;
  TestManager manager(tree);
  Host host(tree, manager.RegisterAgent());
  for (const HandOffCase& c : cases) host.Send(DownloadRequest(c.text));
  // Requests are served in order: this reply comes after every hand-off.
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"),
            R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})")
      << "no hand-off is answered";
  EXPECT_EQ(host.Finish(), 1);
  const std::vector<Calls> connections = Connections(manager.AgentCalls());
  ASSERT_EQ(connections.size(), cases.size()) << "one connection per request";
  for (size_t i = 0; i < connections.size(); ++i) EXPECT_EQ(connections[i], Batch(cases[i].invoked)) << cases[i].name;
}

TEST_F(DownloadTest, CommitResultsAndFailingCalls) {
  for (const char* commit : {"0", "1", "2"}) {
    EXPECT_EQ(Run("http://x/a.zip", {std::string("QA_TEST_COMMIT=") + commit}),
              Batch({AddTask("http://x/a.zip", "", "", "", "", "", ""), "CommitTasks4[0,0]"}))
        << commit;
  }
  EXPECT_EQ(Run("H" + m + "1" + m + "u" + m + "b" + m + "c" + m, {"QA_TEST_FAIL_INVOKE=AddTask4"}),
            Batch({AddTask("u", "b", "c", "H", "", "", ""), "CancelTasks[]"}));
  EXPECT_EQ(Run("http://x/a.zip", {"QA_TEST_MISSING_NAME=CommitTasks4"}),
            (Calls{"create", "lookup AddTask4", "lookup CommitTasks4", "release"}));
}

TEST_F(DownloadTest, WithoutAnAgentTheConversationGoesOn) {
  HostTree tree;
  Host host(tree);
  host.ExpectNoReply(DownloadRequest("http://x/a.zip"));
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"),
            R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})");
  EXPECT_EQ(host.Finish(), 1);
}

}  // namespace
}  // namespace zq
