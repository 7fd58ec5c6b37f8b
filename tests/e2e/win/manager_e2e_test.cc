// The download manager where only the Windows host has the case: what its
// agent, an in-process COM server, prints, and its version read afresh
// from the real registry.
#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/manager_fixture.h"
#include "tests/e2e/win/win_fixtures.h"

namespace zq {
namespace {

// Only replies reach the browser's pipe: what a library loaded into the
// host prints goes elsewhere, and the conversation goes on. Also when the
// host starts without a standard error, as a GUI program often does.
TEST_F(QuorrelInfoTest, WhatTheAgentPrintsNeverReachesTheBrowser) {
  TestManager manager(tree_);
  for (const Host::Errors errors : {Host::Errors::kToFile, Host::Errors::kNone}) {
    SCOPED_TRACE(errors == Host::Errors::kNone ? "no stderr" : "stderr to a file");
    Host host(tree_, errors, manager.RegisterAgent({"QA_TEST_PEER_ID=0123456789ABCDEF", "QA_TEST_NOISE=1"}));
    EXPECT_EQ(Info(host)["peerId"].asString(), "0123456789ABCDEF");
    EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"),
              R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})");
    EXPECT_EQ(host.Finish(), 1);
    EXPECT_EQ(host.NextReply(), "(end)");
  }
}

// Names are looked up and methods invoked in the system's default locale,
// 0x0800, whoever the user is.
TEST_F(QuorrelInfoTest, TheAgentIsCalledInTheSystemDefaultLocale) {
  TestManager manager(tree_);
  Host host(tree_, manager.RegisterAgent({"QA_TEST_PEER_ID=0123456789ABCDEF"}));
  EXPECT_EQ(Info(host)["peerId"].asString(), "0123456789ABCDEF");
  host.ExpectNoReply(DownloadRequest("http://x/a.zip"));
  EXPECT_EQ(host.Finish(), 1);
  int lookups = 0, invokes = 0;
  std::istringstream log(manager.AgentLog());
  for (std::string line; std::getline(log, line);) {
    Json::Value entry;
    ASSERT_TRUE(Json::Reader().parse(line, entry)) << line;
    const std::string call = entry["call"].asString();
    if (call != "lookup" && call != "invoke") continue;
    (call == "lookup" ? lookups : invokes) += 1;
    EXPECT_EQ(entry["locale"].asUInt(), 0x0800u) << line;
  }
  EXPECT_EQ(lookups, 4) << "GetInfo, then AddTask4, CommitTasks4 and CancelTasks";
  EXPECT_EQ(invokes, 3) << "GetInfo, AddTask4 and CommitTasks4";
}

// major.minor.build of the running system, read independently of the host.
std::string OsVersion() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto get_version = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (get_version == nullptr || get_version(&version) != 0) return "(no RtlGetVersion)";
  return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "." +
         std::to_string(version.dwBuildNumber);
}

const wchar_t kManagerKey[] = L"SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd";

TEST_F(QuorrelInfoTest, WithoutAnAgentTheManagerVersionComesFromTheRegistry) {
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorrel Network");
  Host host(tree_);
  host.Send(DownloadRequest("http://x/a.zip"));
  const Json::Value bare = Info(host);
  EXPECT_EQ(CompactJson(bare),
            R"({"nativeVersion":"1.0.0.7","osVersion":")" + OsVersion() +
                R"(","parentProcess":"zq_e2e_tests.exe","peerId":"","quorrelVersion":"","retVal":true})")
      << "no key, no agent";
  struct {
    const char* name;
    std::wstring version;
    std::string reported;
  } const cases[] = {
      {"a version", L"7.2.1.1502", "7.2.1.1502"},
      {"non-ASCII", L"6.0 \u00e9", "6.0 \xC3\xA9"},
      {"255 characters", std::wstring(255, L'9'), std::string(255, '9')},
      {"256 characters", std::wstring(256, L'9'), ""},
      {"empty", L"", ""},
  };
  // The key is read afresh by every request.
  for (const auto& c : cases) {
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kManagerKey, L"Version", c.version));
    const Json::Value info = Info(host);
    EXPECT_EQ(info["quorrelVersion"].asString(), c.reported) << c.name;
    EXPECT_EQ(info["nativeVersion"].asString(), "1.0.0.7") << c.name;
    EXPECT_EQ(info["retVal"], Json::Value(true)) << c.name;
  }
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kManagerKey);
  EXPECT_EQ(Info(host)["quorrelVersion"].asString(), "") << "the key gone";
  EXPECT_EQ(host.Finish(), 1);
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorrel Network");
}

}  // namespace
}  // namespace zq
