// The manager on Linux: the registry's INI files in the tree's system root.
#include "tests/e2e/manager_fixture.h"

namespace zq {
namespace {

std::string RegistryFolder(const HostTree& tree) { return tree.sysroot() + "/etc/quorrel/registry"; }

}  // namespace

TestManager::TestManager(const HostTree& tree) : tree_(tree) {}

// The tree goes with everything written.
TestManager::~TestManager() = default;

void TestManager::SetVersion(const std::string& version) {
  MakeFolders(RegistryFolder(tree_));
  WriteFile(RegistryFolder(tree_) + "/HKLM.ini",
            "[SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd]\nVersion=" + version + "\n");
}

std::vector<std::string> TestManager::RegisterAgent(std::vector<std::string> settings) {
  MakeFolders(RegistryFolder(tree_));
  WriteFile(RegistryFolder(tree_) + "/HKCR.ini",
            "[QuorrelAgent.Agent\\CLSID]\n@={5A1B2C3D-0000-4000-8000-00000000AB01}\n"
            "[CLSID\\{5A1B2C3D-0000-4000-8000-00000000AB01}\\InprocServer32]\n@=" ZQ_TEST_AGENT_PATH "\n");
  settings.push_back("QA_TEST_LOG=" + LogPath());
  return settings;
}

Calls TestManager::AgentCalls() const { return ParseAgentCalls(ReadFile(LogPath()).value_or("")); }

}  // namespace zq
