// The download manager as the Windows host finds it: its agent, a real
// in-process COM server registered under the agent's ProgID, taking
// "DownLoadByQuorrel" batches and giving its peer ID, and its version in
// the registry.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/win/win_fixtures.h"

namespace zq {
namespace {

const std::string m = kTaskMarker;

// The calls split into connections, each ending with its release.
std::vector<Calls> Connections(const Calls& calls) {
  std::vector<Calls> connections(1);
  for (const std::string& call : calls) {
    connections.back().push_back(call);
    if (call == "release") connections.emplace_back();
  }
  if (connections.back().empty()) connections.pop_back();
  return connections;
}

// Hands `texts` to one host, one request each.
void HandOver(const std::vector<std::string>& texts) {
  HostTree tree;
  Host host(tree);
  for (const std::string& text : texts) host.Send(DownloadRequest(text));
  // Requests are served in order: this reply comes after every hand-off.
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"),
            R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})")
      << "no hand-off is answered";
  EXPECT_EQ(host.Finish(), 1);
}

TEST(AgentTest, HandsBatchesToTheAgent) {
  const std::vector<HandOffCase> cases = HandOffCases();
  RegisteredTestAgent agent;
  std::vector<std::string> texts;
  for (const HandOffCase& c : cases) texts.push_back(c.text);
  HandOver(texts);
  const std::vector<Calls> connections = Connections(agent.AgentCalls());
  ASSERT_EQ(connections.size(), cases.size()) << "one connection per request";
  for (size_t i = 0; i < connections.size(); ++i) EXPECT_EQ(connections[i], Batch(cases[i].invoked)) << cases[i].name;
}

TEST(AgentTest, CommitResultsAndFailingCalls) {
  struct {
    const char* name;
    std::vector<std::string> settings;
    std::string text;
    Calls calls;
  } const cases[] = {
      {"commit_0", {"QA_TEST_COMMIT=0"}, "http://x/a.zip",
       Batch({AddTask("http://x/a.zip", "", "", "", "", "", ""), "CommitTasks4[0,0]"})},
      {"commit_2", {"QA_TEST_COMMIT=2"}, "http://x/a.zip",
       Batch({AddTask("http://x/a.zip", "", "", "", "", "", ""), "CommitTasks4[0,0]"})},
      {"failing_add", {"QA_TEST_FAIL_INVOKE=AddTask4"}, "H" + m + "1" + m + "u" + m + "b" + m + "c" + m,
       Batch({AddTask("u", "b", "c", "H", "", "", ""), "CancelTasks[]"})},
      {"unknown_commit", {"QA_TEST_MISSING_NAME=CommitTasks4"}, "http://x/a.zip",
       {"create", "lookup AddTask4", "lookup CommitTasks4", "release"}},
  };
  for (const auto& c : cases) {
    RegisteredTestAgent agent(c.settings);
    HandOver({c.text});
    EXPECT_EQ(agent.AgentCalls(), c.calls) << c.name;
  }
}

class QuorrelInfoTest : public testing::Test {
 protected:
  // The result object of a "GetQuorrelInfo" reply; null when the reply is
  // not one.
  static Json::Value Info(Host& host) {
    const std::string reply = host.Ask(R"({"funcName":"GetQuorrelInfo"})");
    const Json::Value result = SingleResult(reply);
    if (result.isNull()) ADD_FAILURE() << "reply: " << reply.substr(0, 300);
    return result;
  }
};

TEST_F(QuorrelInfoTest, PeerIdComesFromTheAgent) {
  for (const PeerIdCase& c : PeerIdCases()) {
    RegisteredTestAgent agent(c.settings);
    HostTree tree;
    Host host(tree);
    const Json::Value info = Info(host);
    EXPECT_EQ(info["peerId"].asString(), c.peer_id) << c.name;
    EXPECT_EQ(info["retVal"], Json::Value(true)) << c.name;
    EXPECT_EQ(host.Finish(), 1);
    EXPECT_EQ(agent.AgentCalls(), c.calls) << c.name << ": one connection per request, released";
  }
}

// Only replies reach the browser's pipe: what a library loaded into the
// host prints goes elsewhere, and the conversation goes on.
TEST_F(QuorrelInfoTest, WhatTheAgentPrintsNeverReachesTheBrowser) {
  RegisteredTestAgent agent({"QA_TEST_PEER_ID=0123456789ABCDEF", "QA_TEST_NOISE=1"});
  HostTree tree;
  Host host(tree);
  EXPECT_EQ(Info(host)["peerId"].asString(), "0123456789ABCDEF");
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"),
            R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})");
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_EQ(host.NextReply(), "(end)");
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
  HostTree tree;
  Host host(tree);
  host.Send(DownloadRequest("http://x/a.zip"));
  const Json::Value bare = Info(host);
  EXPECT_EQ(CompactJson(bare), R"({"nativeVersion":"1.0.0.7","osVersion":")" + OsVersion() +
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
