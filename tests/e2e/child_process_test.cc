/*
 * Checks ChildProcess against a small helper program that prints its arguments, $ZQ_NAME and the
 * name of its working folder, echoes its input, writes "err" to stderr and exits with $ZQ_EXIT.
 * LaunchOf builds the launch each test starts from; a test then writes input, closes it, reads the
 * output until it ends and waits for the exit. Input has to be closed before reading to the end,
 * since the helper copies its input until it ends and its output ends only after that.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/host_process.h"

namespace zq {
namespace {

// `text` without the CRs that a Windows program's text output adds.
std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Everything the program writes until its output ends.
std::string ReadAll(ChildProcess& child) {
  // Reading stops at the first result that is not data, which covers both the end of the output
  // and a read that waits 60 seconds in vain.
  std::string all;
  char buffer[256];
  size_t got = 0;
  while (child.Read(buffer, sizeof buffer, got, 60000) == ChildProcess::ReadResult::kData) all.append(buffer, got);
  return WithoutCarriageReturns(all);
}

class ChildProcessTest : public testing::Test {
 protected:
  // ZQ_EXIT=3 makes the helper's exit code 3, which the tests check to tell a normal exit from a
  // kill.
  ChildLaunch LaunchOf(std::vector<std::string> arguments = {}) const {
    ChildLaunch launch;
    launch.program = SystemPath(ZQ_CHILD_PATH);
    launch.arguments = std::move(arguments);
    launch.environment = std::vector<std::string>{"ZQ_NAME=value with spaces", "ZQ_EXIT=3"};
    launch.stderr_path = tree_.root() + "/errors.txt";
    return launch;
  }

  HostTree tree_;
};

TEST_F(ChildProcessTest, GivesArgumentsEnvironmentFolderAndInput) {
  // Spaces, an empty argument, quotes, a trailing backslash and a tab must each reach the helper
  // as one argument, unchanged.
  ChildLaunch launch = LaunchOf({"plain", "two words", "", "a \"quoted\" word", "back\\slash\\", "tab\there"});
  MakeFolders(tree_.root() + "/work folder");
  launch.folder = tree_.root() + "/work folder";
  const auto child = ChildProcess::Start(launch);
  ASSERT_TRUE(child);
  EXPECT_TRUE(child->Write("from the input"));
  child->CloseInput();
  EXPECT_EQ(ReadAll(*child),
            "arg:plain\narg:two words\narg:\narg:a \"quoted\" word\narg:back\\slash\\\narg:tab\there\n"
            "env:value with spaces\nfolder:work folder\nfrom the input");
  const std::optional<ChildExit> exit = child->Wait(60000);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 3);
  EXPECT_EQ(exit->signal, 0);
}

TEST_F(ChildProcessTest, ErrorsGoToTheirFileOrIntoTheOutput) {
  const ChildLaunch to_file = LaunchOf();
  const auto child = ChildProcess::Start(to_file);
  ASSERT_TRUE(child);
  child->CloseInput();
  EXPECT_EQ(ReadAll(*child).find("err"), std::string::npos);
  ASSERT_TRUE(child->Wait(60000));
  // Read after Wait, once the helper has finished writing the file.
  EXPECT_EQ(WithoutCarriageReturns(ReadFile(to_file.stderr_path).value_or("")), "err\n");

  ChildLaunch merged = LaunchOf();
  merged.errors_to_output = true;
  const auto both = ChildProcess::Start(merged);
  ASSERT_TRUE(both);
  both->CloseInput();
  EXPECT_NE(ReadAll(*both).find("err\n"), std::string::npos);
}

TEST_F(ChildProcessTest, AProgramStillRunningIsLeftAloneUntilKilled) {
  const auto child = ChildProcess::Start(LaunchOf());
  ASSERT_TRUE(child);
  char buffer[4096];
  size_t got = 0;
  // Its first lines, then nothing while it waits for its input.
  while (child->Read(buffer, sizeof buffer, got, 0) == ChildProcess::ReadResult::kData) {
  }
  // With a zero timeout, Read gives data while there is some and then a timeout, since the helper
  // is blocked reading input that stays open; Wait(0) likewise reports no exit yet.
  EXPECT_EQ(child->Read(buffer, sizeof buffer, got, 0), ChildProcess::ReadResult::kTimeout);
  EXPECT_FALSE(child->Wait(0));
  child->Kill();
  const std::optional<ChildExit> exit = child->Wait(60000);
  ASSERT_TRUE(exit);
  EXPECT_NE(exit->Combined(), 0);
  EXPECT_NE(exit->Combined(), 3) << "killed before it could exit";
}

TEST_F(ChildProcessTest, AMissingProgramOrFolderIsNotStarted) {
  ChildLaunch missing = LaunchOf();
  missing.program = tree_.root() + "/no such program";
  EXPECT_EQ(ChildProcess::Start(missing), nullptr);
  ChildLaunch no_folder = LaunchOf();
  no_folder.folder = tree_.root() + "/no such folder";
  EXPECT_EQ(ChildProcess::Start(no_folder), nullptr);
}

TEST_F(ChildProcessTest, WritingToAProgramThatHasGoneFails) {
  const auto child = ChildProcess::Start(LaunchOf());
  ASSERT_TRUE(child);
  child->CloseInput();
  ReadAll(*child);
  ASSERT_TRUE(child->Wait(60000));
  // A megabyte written after the helper has exited and been waited for must report failure.
  EXPECT_FALSE(child->Write(std::string(1 << 20, 'x')));
}

}  // namespace
}  // namespace zq
