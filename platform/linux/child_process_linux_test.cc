/*
 * Runs /bin/sh scripts as children to check that arguments, environment, working folder and input
 * reach the child. It also checks where stderr goes, exit codes, timeouts, killing, refusal to
 * start, and writing to a child that has exited.
 */
#include "platform/child_process.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zq {
namespace {

// Everything the program writes, until its output ends.
std::string ReadAll(ChildProcess& child) {
  std::string all;
  char buffer[256];
  size_t got = 0;
  while (child.Read(buffer, sizeof buffer, got, 60000) == ChildProcess::ReadResult::kData) all.append(buffer, got);
  return all;
}

std::unique_ptr<ChildProcess> Shell(const std::string& script, ChildSpec spec = {}) {
  spec.program = "/bin/sh";
  // With sh -c, the word after the script becomes $0, so "first argument" is $1.
  spec.arguments = {"-c", script, "sh", "first argument"};
  return ChildProcess::Start(spec);
}

TEST(ChildProcessTest, GivesArgumentsEnvironmentFolderAndInput) {
  char folder_template[] = "/tmp/zq-child-XXXXXX";
  ASSERT_NE(mkdtemp(folder_template), nullptr);
  const std::string folder = folder_template;
  ChildSpec spec;
  // The given environment is the child's whole environment, not an addition to this one.
  spec.environment = std::vector<std::string>{"ZQ_NAME=value with spaces"};
  spec.folder = folder;
  auto child = Shell(R"sh(printf '%s|%s|%s|' "$1" "$ZQ_NAME" "$(pwd)"; cat)sh", spec);
  ASSERT_TRUE(child);
  EXPECT_TRUE(child->Write("from the input"));
  // Closing the input lets cat see its end and exit, which ends the output.
  child->CloseInput();
  EXPECT_EQ(ReadAll(*child), "first argument|value with spaces|" + folder + "|from the input");
  const std::optional<ChildExit> exit = child->Wait(60000);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Combined(), 0);
  rmdir(folder.c_str());
}

TEST(ChildProcessTest, ErrorsGoToTheirFileOrIntoTheOutput) {
  const std::string path = "/tmp/zq-child-errors-" + std::to_string(getpid());
  ChildSpec to_file;
  to_file.stderr_path = path;
  auto child = Shell("echo out; echo err >&2; exit 3", to_file);
  ASSERT_TRUE(child);
  // Only stdout arrives here; "err" must land in the file.
  EXPECT_EQ(ReadAll(*child), "out\n");
  EXPECT_EQ(child->Wait(60000)->code, 3);
  std::ifstream errors(path);
  std::stringstream text;
  text << errors.rdbuf();
  EXPECT_EQ(text.str(), "err\n");
  unlink(path.c_str());

  ChildSpec merged;
  merged.errors_to_output = true;
  auto both = Shell("echo out; echo err >&2", merged);
  ASSERT_TRUE(both);
  EXPECT_EQ(ReadAll(*both), "out\nerr\n");
}

TEST(ChildProcessTest, AProgramStillRunningIsLeftAloneUntilKilled) {
  auto child = Shell("read line; echo never");
  ASSERT_TRUE(child);
  char buffer[16];
  size_t got = 0;
  // The shell is waiting for a line and prints nothing, so a zero timeout must give kTimeout.
  EXPECT_EQ(child->Read(buffer, sizeof buffer, got, 0), ChildProcess::ReadResult::kTimeout);
  EXPECT_FALSE(child->Wait(0));
  child->Kill();
  const std::optional<ChildExit> exit = child->Wait(60000);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->signal, SIGKILL);
  // Combined reports a signal as 128 plus its number, as shells do.
  EXPECT_EQ(exit->Combined(), 128 + SIGKILL);
}

TEST(ChildProcessTest, AMissingProgramIsNotStarted) {
  ChildSpec spec;
  spec.program = "/nonexistent/program";
  EXPECT_EQ(ChildProcess::Start(spec), nullptr);
  spec.program = "/bin/sh";
  // The chdir action fails, so Start must return nullptr even though the program exists.
  spec.folder = "/nonexistent/folder";
  EXPECT_EQ(ChildProcess::Start(spec), nullptr);
}

TEST(ChildProcessTest, WritingToAProgramThatHasGoneFails) {
  auto child = Shell("exit 0");
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->Wait(60000));
  // The child's input end is closed, so the write must fail instead of raising SIGPIPE, which
  // Start ignores.
  EXPECT_FALSE(child->Write(std::string(1 << 20, 'x')));
}

}  // namespace
}  // namespace zq
