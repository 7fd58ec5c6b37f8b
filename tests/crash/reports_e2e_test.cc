// Runs "zq_ext_chrome_setup reports" over a report folder of its own.

#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/e2e/program_run.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

ToolRun RunSetup(const HostTree& tree, const std::vector<std::string>& arguments) {
  return RunToTheEnd(ZQ_SETUP_TOOL_PATH, arguments, tree.Environment(), tree.root() + "/setup-stderr.txt");
}

class ReportsCommandTest : public testing::Test {
 protected:
  std::string folder() const { return tree_.temp() + "/Quorrel Network/zq_ext_chrome"; }
  void AddFile(const std::string& name, const std::string& content) {
    MakeFolders(folder());
    WriteFile(folder() + "/" + name, content);
  }

  HostTree tree_;
};

TEST_F(ReportsCommandTest, SaysSoWhenThereAreNone) {
  ToolRun run = RunSetup(tree_, {"reports"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "No crash reports in " + folder() + ".\n") << "no folder yet";

  AddFile("notes.txt", "not a report");
  run = RunSetup(tree_, {"reports"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "No crash reports in " + folder() + ".\n");
}

TEST_F(ReportsCommandTest, ListsNewestFirstAndShowsOne) {
  AddFile("zq_ext_chrome-20261213-031700-42.txt", "the middle one\n");
  AddFile("zq_ext_chrome-20270101-000000-7.txt", "the newest\n");
  AddFile("zq_ext_chrome-20261213-031659-4242.txt", "the oldest one\n");
  AddFile("notes.txt", "not a report");

  const ToolRun list = RunSetup(tree_, {"reports"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.output, "Crash reports in " + folder() +
                             ", newest first:\n"
                             "  1  2027-01-01 00:00:00 UTC  11 bytes  zq_ext_chrome-20270101-000000-7.txt\n"
                             "  2  2026-12-13 03:17:00 UTC  15 bytes  zq_ext_chrome-20261213-031700-42.txt\n"
                             "  3  2026-12-13 03:16:59 UTC  15 bytes  zq_ext_chrome-20261213-031659-4242.txt\n"
                             "Print one with: zq_ext_chrome_setup reports --show N\n");

  struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string output;
  } const cases[] = {
      {"newest", {"reports", "--show", "1"}, 0, "the newest\n"},
      {"oldest", {"reports", "--show", "3"}, 0, "the oldest one\n"},
      {"leading_zero", {"reports", "--show", "02"}, 0, "the middle one\n"},
      {"past_the_last", {"reports", "--show", "4"}, 1, ""},
      {"zero", {"reports", "--show", "0"}, 1, ""},
      {"far_too_large", {"reports", "--show", "99999999999999999999"}, 1, ""},
      {"not_a_number", {"reports", "--show", "x"}, 2, ""},
      {"negative", {"reports", "--show", "-1"}, 2, ""},
      {"no_number", {"reports", "--show"}, 2, ""},
      {"more_after", {"reports", "--show", "1", "2"}, 2, ""},
      {"unknown_option", {"reports", "--all"}, 2, ""},
      {"no_command", {}, 2, ""},
      {"unknown_command", {"install"}, 2, ""},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunSetup(tree_, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(run.errors.empty(), c.status == 0) << c.name << ": " << run.errors;
  }
}

}  // namespace
}  // namespace zq
