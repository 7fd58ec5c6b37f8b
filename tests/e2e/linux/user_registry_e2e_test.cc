// The agent registered in this user's classes file, which the real host
// reads before the machine-wide one, value by value, unless another user
// could change it.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/request_texts.h"

namespace zq {
namespace {

constexpr char kUserClass[] = "{5A1B2C3D-0000-4000-8000-00000000AB02}";
constexpr char kMachineClass[] = "{5A1B2C3D-0000-4000-8000-00000000AB01}";

std::string Classes(const std::string& class_id, const std::string& library) {
  return "[QuorrelAgent.Agent\\CLSID]\n@=" + class_id + "\n[CLSID\\" + class_id + "\\InprocServer32]\n@=" + library +
         "\n";
}

class UserRegistryTest : public testing::Test {
 protected:
  std::string UserFolder() const { return tree_.home() + "/.config/quorrel/registry"; }
  std::string MachineFolder() const { return tree_.sysroot() + "/etc/quorrel/registry"; }
  void WriteUser(const std::string& text) const {
    MakeFolders(UserFolder());
    WriteFile(UserFolder() + "/HKCR.ini", text);
  }
  void WriteMachine(const std::string& text) const {
    MakeFolders(MachineFolder());
    WriteFile(MachineFolder() + "/HKCR.ini", text);
  }
  // Hands one download to a fresh host; the class ids the agent was
  // created with, in order.
  std::vector<std::string> CreatedClasses() const {
    const std::string log = tree_.root() + "/agent-calls.jsonl";
    std::remove(log.c_str());
    Host host(tree_, {"QA_TEST_LOG=" + log});
    host.ExpectNoReply(DownloadRequest("http://x/a.zip"));
    EXPECT_EQ(host.Finish(), 1);
    std::vector<std::string> classes;
    const std::string text = ReadFile(log).value_or("");
    for (size_t at = text.find("\"classId\":\""); at != std::string::npos; at = text.find("\"classId\":\"", at + 1)) {
      const size_t start = at + 11;
      classes.push_back(text.substr(start, text.find('"', start) - start));
    }
    return classes;
  }

  HostTree tree_;
};

TEST_F(UserRegistryTest, TheHostUsesAnAgentRegisteredForThisUserOnly) {
  WriteUser(Classes(kUserClass, ZQ_TEST_AGENT_PATH));
  EXPECT_EQ(CreatedClasses(), std::vector<std::string>{kUserClass});

  // The user's file wins over the machine's.
  WriteMachine(Classes(kMachineClass, ZQ_TEST_AGENT_PATH));
  EXPECT_EQ(CreatedClasses(), std::vector<std::string>{kUserClass});

  // Value by value: the machine's ProgID, the user's library for it.
  WriteMachine(Classes(kMachineClass, tree_.root() + "/missing.so"));
  WriteUser(std::string("[CLSID\\") + kMachineClass + "\\InprocServer32]\n@=" ZQ_TEST_AGENT_PATH "\n");
  EXPECT_EQ(CreatedClasses(), std::vector<std::string>{kMachineClass});
}

// Another user who may change the folder could put a library of theirs in
// the host: the user's file is not read there, and the machine's agent is
// used.
TEST_F(UserRegistryTest, AUserFileOthersCouldChangeIsNotRead) {
  WriteUser(Classes(kUserClass, ZQ_TEST_AGENT_PATH));
  WriteMachine(Classes(kMachineClass, ZQ_TEST_AGENT_PATH));
  for (const std::string& path : {UserFolder(), UserFolder() + "/HKCR.ini", tree_.home() + "/.config"}) {
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0) << path;
    chmod(path.c_str(), (before.st_mode & 07777) | S_IWOTH);
    EXPECT_EQ(CreatedClasses(), std::vector<std::string>{kMachineClass}) << path;
    chmod(path.c_str(), before.st_mode & 07777);
  }
  EXPECT_EQ(CreatedClasses(), std::vector<std::string>{kUserClass});
}

}  // namespace
}  // namespace zq
