// The manager on Windows: keys of the 32-bit registry view, where the
// 32-bit host looks, and the test agent as an in-process COM server.
#include "tests/e2e/manager_fixture.h"

#include "platform/win/win_text.h"
#include "tests/e2e/win/win_fixtures.h"

namespace zq {
namespace {

// The class the agent is registered under, as the download manager does.
constexpr wchar_t kClassId[] = L"{5A1B2C3D-0000-4000-8000-00000000AB01}";

}  // namespace

TestManager::TestManager(const HostTree& tree) : tree_(tree) {}

TestManager::~TestManager() {
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorrel Network");
  DeleteRegistryTree(HKEY_CLASSES_ROOT, L"QuorrelAgent.Agent");
  DeleteRegistryTree(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + kClassId);
}

void TestManager::SetVersion(const std::string& version) {
  EXPECT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd",
                                L"Version", WinWide(Utf8ToWide(version))));
}

std::vector<std::string> TestManager::RegisterAgent(std::vector<std::string> settings) {
  const wchar_t* id = kClassId;
  EXPECT_TRUE(SetRegistryString(HKEY_CLASSES_ROOT, L"QuorrelAgent.Agent\\CLSID", nullptr, id));
  const std::wstring server = std::wstring(L"CLSID\\") + id + L"\\InprocServer32";
  EXPECT_TRUE(SetRegistryString(HKEY_CLASSES_ROOT, server, nullptr, WinWide(Utf8ToWide(SystemPath(ZQ_TEST_AGENT_PATH)))));
  EXPECT_TRUE(SetRegistryString(HKEY_CLASSES_ROOT, server, L"ThreadingModel", L"Apartment"));
  settings.push_back("QA_TEST_LOG=" + LogPath());
  return settings;
}

Calls TestManager::AgentCalls() const { return ParseAgentCalls(ReadFile(LogPath()).value_or("")); }

}  // namespace zq
