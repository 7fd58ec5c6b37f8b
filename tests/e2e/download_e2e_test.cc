// "DownLoadByQuorrel" on the real executable, with a real agent library.
#include <string>
#include <vector>

#include "tests/e2e/manager_fixture.h"

namespace zq {
namespace {

const std::string m = kTaskMarker;

class DownloadTest : public testing::Test {
 protected:
  // Sends one batch to a fresh host and returns the agent's calls.
  Calls Run(const std::string& text, const std::vector<std::string>& settings = {}) {
    HostTree tree;
    Host host(tree, RegisterTestAgent(tree, settings));
    host.ExpectNoReply(DownloadRequest(text));
    EXPECT_EQ(host.Finish(), 1);
    return AgentCalls(tree);
  }
};

TEST_F(DownloadTest, HandsBatchesToTheAgent) {
  const std::string long_first(4095, 'u');
  struct {
    const char* name;
    std::string text;
    Calls invoked;
  } const cases[] = {
      {"single_url", "http://x.example/é.zip",
       {AddTask("http://x.example/é.zip", "", "", "", "", "", ""), "CommitTasks4[0,0]"}},
      {"first_field_of_4095", long_first + m + "1" + m,
       {AddTask(long_first + m + "1" + m, "", "", "", "", "", ""), "CommitTasks4[0,0]"}},
      {"count_zero", "H" + m + "0" + m + "u" + m + "b" + m + "c" + m, {}},
      {"count_without_digits", "H" + m + "two" + m + "u" + m + "b" + m + "c" + m, {}},
      {"count_three_two_tasks",
       "H" + m + "3" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "h" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), AddTask("g", "h", "i", "H", "d", "e", "f"), "CancelTasks[]"}},
      {"count_one_two_tasks",
       "H" + m + "1" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "h" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), "CommitTasks4[0,0]"}},
      {"fields_carried_over",
       "H" + m + "2" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "null" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), AddTask("g", "", "i", "H", "d", "e", "f"), "CommitTasks4[0,0]"}},
      {"null_on_fields_2_and_3", "H" + m + "1" + m + "u" + m + "null" + m + "null" + m,
       {AddTask("u", "", "null", "H", "", "", ""), "CommitTasks4[0,0]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.text), Batch(c.invoked)) << c.name;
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
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"), R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})");
  EXPECT_EQ(host.Finish(), 1);
}

}  // namespace
}  // namespace zq
