/*
 * Checks LinuxProcessInfo against real processes. The first test compares this process's ID,
 * parent, executable path and image name with what getpid, getppid and /proc/self/exe report. The
 * second spawns a child from a copy of an executable and then deletes that copy. It checks the
 * child's parent and image name while the child runs, then checks that nothing is found once the
 * child has been reaped.
 */
#include "platform/linux/process_info_linux.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux/test_folder.h"

namespace zq {
namespace {

TEST(LinuxProcessInfoTest, DescribesThisProcess) {
  LinuxProcessInfo processes;
  const auto self = static_cast<uint32_t>(getpid());
  EXPECT_EQ(processes.CurrentProcessId(), self);
  EXPECT_EQ(processes.ParentProcessId(self), static_cast<uint32_t>(getppid()));
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(processes.ExecutablePath(), exe.string());
  EXPECT_EQ(processes.ImageName(self), exe.filename().string());
  // No /proc/0 entry exists, so the stat read fails; ImageName(0) finds neither the exe link nor
  // comm.
  EXPECT_EQ(processes.ParentProcessId(0), std::nullopt) << "no such process";
  EXPECT_EQ(processes.ImageName(0), std::nullopt);
}

// A browser updated while it runs: its executable, here with spaces and
// parentheses in its name, is gone from the disk.
TEST(LinuxProcessInfoTest, NamesAProcessWhoseExecutableWasReplaced) {
  // The folder goes away with everything in it when `folder` is destroyed, even if an EXPECT fails
  // first.
  const TestFolder folder("zq-proc");
  // Spaces and parentheses in the name check that the " (deleted)" mark is stripped only at the
  // end, not at the first '('.
  std::string program = folder.Path("my (web) x");
  std::filesystem::copy_file("/bin/sleep", program);
  // owner_all gives the copy its execute bit; copy_file alone does not make it runnable for
  // posix_spawn.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);

  std::string seconds = "600";
  char* argv[] = {program.data(), seconds.data(), nullptr};
  char* envp[] = {nullptr};
  pid_t child = -1;
  // The child gets an empty environment, and `argv` makes it sleep 600 seconds, so it is still
  // running during the checks.
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp), 0);
  // The executable is deleted while the child runs. The child's exe link then reads ".../my (web)
  // x (deleted)", and ImageName strips the mark and keeps the part after the last '/'.
  std::filesystem::remove_all(folder.path());

  LinuxProcessInfo processes;
  const auto pid = static_cast<uint32_t>(child);
  EXPECT_EQ(processes.ParentProcessId(pid), static_cast<uint32_t>(getpid()));
  EXPECT_EQ(processes.ImageName(pid), "my (web) x");

  // waitpid reaps the child, which removes its /proc entry. The last check depends on that,
  // because an unreaped zombie would still show a comm.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(processes.ImageName(pid), std::nullopt) << "reaped";
}

}  // namespace
}  // namespace zq
