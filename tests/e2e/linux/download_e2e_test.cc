// "DownLoadByQuorrel" on the real executable, with a real agent library.
#include <string>
#include <vector>

#include "tests/e2e/linux/manager_fixture.h"

namespace zq {
namespace {

// The marker separates the fields of a batch text.
const std::string m = kTaskMarker;

class DownloadTest : public testing::Test {
 protected:
  // Sends one batch to a fresh host and returns the agent's calls.
  Calls Run(const std::string& text, const std::vector<std::string>& settings = {}) {
    // A fresh tree per call keeps each run's agent calls separate.
    HostTree tree;
    Host host(tree, RegisterTestAgent(tree, settings));
    // Downloads get no reply, so ExpectNoReply confirms the conversation goes on.
    host.ExpectNoReply(DownloadRequest(text));
    EXPECT_EQ(host.Finish(), 1);
    return AgentCalls(tree);
  }
};

TEST_F(DownloadTest, HandsBatchesToTheAgent) {
  for (const HandOffCase& c : HandOffCases()) EXPECT_EQ(Run(c.text), Batch(c.invoked)) << c.name;
}

TEST_F(DownloadTest, CommitResultsAndFailingCalls) {
  // All three commit results give the same calls: nothing follows a commit.
  for (const char* commit : {"0", "1", "2"}) {
    EXPECT_EQ(Run("http://x/a.zip", {std::string("QA_TEST_COMMIT=") + commit}),
              Batch({AddTask("http://x/a.zip", "", "", "", "", "", ""), "CommitTasks4[0,0]"}))
        << commit;
  }
  // When AddTask4 fails the batch is cancelled instead of committed. The text's first field "H"
  // moves to the fourth AddTask argument.
  EXPECT_EQ(Run("H" + m + "1" + m + "u" + m + "b" + m + "c" + m, {"QA_TEST_FAIL_INVOKE=AddTask4"}),
            Batch({AddTask("u", "b", "c", "H", "", "", ""), "CancelTasks[]"}));
  // A missing CommitTasks4 symbol stops everything after the lookups; only release follows.
  EXPECT_EQ(Run("http://x/a.zip", {"QA_TEST_MISSING_NAME=CommitTasks4"}),
            (Calls{"create", "lookup AddTask4", "lookup CommitTasks4", "release"}));
}

TEST_F(DownloadTest, WithoutAnAgentTheConversationGoesOn) {
  HostTree tree;
  // No agent is registered for this tree, yet the download request does not end the conversation.
  Host host(tree);
  host.ExpectNoReply(DownloadRequest("http://x/a.zip"));
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"), R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})");
  EXPECT_EQ(host.Finish(), 1);
}

}  // namespace
}  // namespace zq
