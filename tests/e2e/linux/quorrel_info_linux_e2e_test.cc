// "GetQuorrelInfo" where Linux alone has the case: its own version note, the
// running kernel, the registry's INI files and the processes that started it.
#include <json/json.h>
#include <stdio.h>
#include <sys/utsname.h>

#include <filesystem>
#include <string>

#include "tests/e2e/manager_fixture.h"

namespace zq {
namespace {

constexpr char kRequest[] = R"({"funcName":"GetQuorrelInfo"})";

// major.minor.build of the running kernel, read independently of the host.
std::string KernelVersion() {
  utsname names;
  if (uname(&names) != 0) return "(uname failed)";
  unsigned numbers[3] = {0, 0, 0};
  sscanf(names.release, "%u.%u.%u", &numbers[0], &numbers[1], &numbers[2]);
  return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2]);
}

// The image name the host sees for this test program.
std::string OwnImageName() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

TEST_F(QuorrelInfoTest, WithoutTheManagerReportsTheMachineAndTheHost) {
  Host host(tree_);
  EXPECT_EQ(host.Ask(kRequest), R"({"funcName":"GetQuorrelInfo","result":[{"nativeVersion":"1.0.0.7","osVersion":")" +
                                    KernelVersion() + R"(","parentProcess":")" + OwnImageName() +
                                    R"(","peerId":"","quorrelVersion":"","retVal":true}]})");
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(QuorrelInfoTest, ManagerVersionUpTo255Characters) {
  TestManager manager(tree_);
  Host host(tree_);
  struct {
    const char* name;
    std::string version;
    std::string reported;
  } const cases[] = {
      {"a version", "7.2.1.1502", "7.2.1.1502"},
      {"255 characters", std::string(255, '9'), std::string(255, '9')},
      {"256 characters", std::string(256, '9'), ""},
      {"empty", "", ""},
  };
  // The key is read afresh by every request.
  for (const auto& c : cases) {
    manager.SetVersion(c.version);
    const Json::Value info = Info(host);
    EXPECT_EQ(info["quorrelVersion"].asString(), c.reported) << c.name;
    EXPECT_EQ(info["retVal"], Json::Value(true)) << c.name;
  }
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(QuorrelInfoTest, ParentProcessSkipsShells) {
  const std::string host_path = "ZQ_HOST=" ZQ_HOST_PATH;
  struct {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    std::string parent;
  } const cases[] = {
      // "; true" keeps each shell waiting as the parent instead of replacing
      // itself with the host.
      {"through sh", "/bin/sh", {"-c", "\"$ZQ_HOST\"; true"}, OwnImageName()},
      {"through two shells", "/bin/sh", {"-c", "/bin/sh -c '\"$ZQ_HOST\"; true'; true"}, OwnImageName()},
      {"through a program that is no shell", "/bin/sh", {"-c", "timeout 600 \"$ZQ_HOST\"; true"}, "timeout"},
  };
  for (const auto& c : cases) {
    Host host(tree_, c.program, c.arguments, {host_path});
    EXPECT_EQ(Info(host)["parentProcess"].asString(), c.parent) << c.name;
    EXPECT_EQ(host.Finish(), 0) << c.name << ": the shell's own status";
  }
}

}  // namespace
}  // namespace zq
