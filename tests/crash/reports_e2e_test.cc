// Runs "zq_ext_chrome_setup reports" over a report folder of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/program_run.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

// Runs the setup tool until it ends, with the tree's environment and its stderr kept in a file
// under the tree root; the tests read the exit status, the output and the errors of the returned
// run.
ToolRun RunSetup(const HostTree& tree, const std::vector<std::string>& arguments) {
  return RunToTheEnd(ZQ_SETUP_TOOL_PATH, arguments, tree.Environment(), tree.root() + "/setup-stderr.txt");
}

// Each test gets a fresh tree, so the report folder does not exist until AddFile first makes it.
class ReportsCommandTest : public testing::Test {
 protected:
  // Written without a trailing slash, the way the tool's messages are expected to name it.
  std::string folder() const { return tree_.temp() + "/Quorrel Network/zq_ext_chrome"; }
  void AddFile(const std::string& name, const std::string& content) {
    MakeFolders(folder());
    WriteFile(folder() + "/" + name, content);
  }

  HostTree tree_;
};

// An absent folder and a folder whose only file is not named like a report both give the same
// message and status 0.
TEST_F(ReportsCommandTest, SaysSoWhenThereAreNone) {
  ToolRun run = RunSetup(tree_, {"reports"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "No crash reports in " + folder() + ".\n") << "no folder yet";

  AddFile("notes.txt", "not a report");
  run = RunSetup(tree_, {"reports"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "No crash reports in " + folder() + ".\n");
}

// The files are added out of order, so the listed order must come from the dates in their names;
// the sizes are the byte counts of the contents: 11 for "the newest\n" and 15 for each of the
// other two.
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

  // Status 0 is success, 1 a well-formed number that names no report, and 2 a malformed command
  // line; "02" counts as 2, while a number beyond any 64-bit value still gets 1 rather than 2.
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
    // Errors are expected on stderr exactly when the status is not 0.
    EXPECT_EQ(run.errors.empty(), c.status == 0) << c.name << ": " << run.errors;
  }
}

// A link in the report folder is no report, whatever its name and whatever
// it names: it is neither listed nor shown, and stays as it is.
TEST_F(ReportsCommandTest, PassesOverLinksNamedLikeReports) {
  AddFile("zq_ext_chrome-20261213-031700-42.txt", "the only report\n");
  // Lies outside the report folder; the links below reach it by an absolute and by a relative
  // path, beside a link to a folder and one to nothing.
  const std::string secret = tree_.root() + "/secret.txt";
  WriteFile(secret, "not for the reports command\n");
  const std::string other_folder = tree_.root() + "/a folder";
  MakeFolders(other_folder);
  // Named newer than the report, so that each would come first if listed.
  const std::vector<std::pair<std::string, std::string>> links = {
      {"zq_ext_chrome-20270101-000000-7.txt", secret},
      {"zq_ext_chrome-20270101-000000-8.txt", "../../../secret.txt"},
      {"zq_ext_chrome-20270101-000000-9.txt", other_folder},
      {"zq_ext_chrome-20270101-000001-9.txt", tree_.root() + "/nothing-here"},
  };
  // Each link must be made, or the test would pass over nothing.
  for (const auto& [name, target] : links) {
    ASSERT_EQ(symlink(target.c_str(), (folder() + "/" + name).c_str()), 0) << name;
  }

  const ToolRun list = RunSetup(tree_, {"reports"});
  EXPECT_EQ(list.status, 0);
  // Only the regular file is listed, with 16 bytes for "the only report\n".
  EXPECT_EQ(list.output, "Crash reports in " + folder() +
                             ", newest first:\n"
                             "  1  2026-12-13 03:17:00 UTC  16 bytes  zq_ext_chrome-20261213-031700-42.txt\n"
                             "Print one with: zq_ext_chrome_setup reports --show N\n");
  const ToolRun first = RunSetup(tree_, {"reports", "--show", "1"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.output, "the only report\n");
  // Number 2 is past the last, so the links are not counted by --show either.
  const ToolRun second = RunSetup(tree_, {"reports", "--show", "2"});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.output, "");

  // Neither command may replace, remove or write through a link: each still names its target, the
  // secret keeps its text, the folder stays empty and the missing target is not created.
  for (const auto& [name, target] : links) {
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink(folder() + "/" + name, error).string(), target) << name;
  }
  EXPECT_EQ(ReadFile(secret), "not for the reports command\n");
  EXPECT_TRUE(std::filesystem::is_empty(other_folder));
  EXPECT_FALSE(FileExists(tree_.root() + "/nothing-here"));
}

}  // namespace
}  // namespace zq
