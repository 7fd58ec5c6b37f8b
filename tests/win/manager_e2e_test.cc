// The download manager as the Windows host finds it: its agent, a real
// in-process COM server registered under the agent's ProgID, taking
// "DownLoadByQuorrel" batches and giving its peer ID, and its version in
// the registry.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "tests/win/win_fixtures.h"
#include "tests/win/win_host.h"

namespace zq {
namespace {

// Separator between the fields of a batch text, as the cases build them.
const std::string m = kTaskMarker;

// The calls split into connections, each ending with its release.
std::vector<Calls> Connections(const Calls& calls) {
  // Starts with one empty group that fills until a release; e.g. create, x, release, create,
  // release gives two groups, and an empty log gives none once the trailing empty group is
  // dropped.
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
  // Download requests get no reply of their own, so the Ask below must read the GetPluginEnabled
  // reply; a reply to any hand-off would arrive first and fail the check.
  WinHost host;
  for (const std::string& text : texts) host.Send(DownloadRequest(text));
  // Requests are served in order: this reply comes after every hand-off.
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"),
            R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})")
      << "no hand-off is answered";
  EXPECT_EQ(host.Finish(), 1u);
}

TEST(AgentTest, HandsBatchesToTheAgent) {
  // With the marker and count after it, the first field is 4095 units long; the expected calls
  // show such a text handed over whole as one URL.
  const std::string long_first(4095, 'u');
  // As the expected calls show, a batch is H, a count, then six fields for the first task and
  // three for each next one, which reuses H and the first task's last three; too few tasks for the
  // count cancels, extra tasks are dropped, a count of 0 or without digits adds nothing, and null
  // becomes empty in a task's second field but not its third.
  struct {
    const char* name;
    std::string text;
    Calls invoked;
  } const cases[] = {
      {"single_url", "http://x.example/é.zip",
       {AddTask("http://x.example/é.zip", "", "", "", "", "", ""), "CommitTasks4[0,0]"}},
      {"first_field_of_4095", long_first + m + "1" + m,
       {AddTask(long_first + m + "1" + m, "", "", "", "", "", ""), "CommitTasks4[0,0]"}},
      {"count_zero", "H" + m + "0" + m + "u" + m + "b" + m + "c" + m, {}},
      {"count_without_digits", "H" + m + "two" + m + "u" + m + "b" + m + "c" + m, {}},
      {"count_three_two_tasks",
       "H" + m + "3" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "h" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), AddTask("g", "h", "i", "H", "d", "e", "f"), "CancelTasks[]"}},
      {"count_one_two_tasks",
       "H" + m + "1" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "h" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), "CommitTasks4[0,0]"}},
      {"fields_carried_over",
       "H" + m + "2" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "null" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), AddTask("g", "", "i", "H", "d", "e", "f"), "CommitTasks4[0,0]"}},
      {"null_on_fields_2_and_3", "H" + m + "1" + m + "u" + m + "null" + m + "null" + m,
       {AddTask("u", "", "null", "H", "", "", ""), "CommitTasks4[0,0]"}},
  };
  // Registered before the host starts and kept for every request, so its call log spans all cases
  // in order.
  RegisteredTestAgent agent;
  std::vector<std::string> texts;
  for (const auto& c : cases) texts.push_back(c.text);
  HandOver(texts);
  const std::vector<Calls> connections = Connections(agent.AgentCalls());
  // Each request must open and release its own connection, so the groups line up with the cases by
  // index.
  ASSERT_EQ(connections.size(), std::size(cases)) << "one connection per request";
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
  // Each case gets a fresh agent with its settings and a fresh host; both commit results expect
  // the same calls, a failing AddTask4 leads to CancelTasks, and a missing CommitTasks4 is found
  // at lookup, before anything is invoked.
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
  static Json::Value Info(WinHost& host) {
    // On a reply that does not parse or whose result is not a one-element array, the failure is
    // recorded with the first 300 characters and a null value returned, whose members read as
    // empty strings.
    const std::string reply = host.Ask(R"({"funcName":"GetQuorrelInfo"})");
    Json::Value parsed;
    if (!Json::Reader().parse(reply, parsed) || !parsed.isObject() || !parsed["result"].isArray() ||
        parsed["result"].size() != 1) {
      ADD_FAILURE() << "reply: " << reply.substr(0, 300);
      return Json::Value();
    }
    return parsed["result"][0];
  }
};

TEST_F(QuorrelInfoTest, PeerIdComesFromTheAgent) {
  struct {
    const char* name;
    std::vector<std::string> settings;
    std::string peer_id;
    Calls calls;
  } const cases[] = {
      {"text", {"QA_TEST_PEER_ID=0123456789ABCDEF"}, "0123456789ABCDEF",
       {"create", "lookup GetInfo", R"(GetInfo["PeerID"])", "release"}},
      {"not_text", {"QA_TEST_PEER_ID=int:42"}, "", {"create", "lookup GetInfo", R"(GetInfo["PeerID"])", "release"}},
      {"failing_call", {"QA_TEST_PEER_ID=X", "QA_TEST_FAIL_INVOKE=GetInfo"}, "",
       {"create", "lookup GetInfo", R"(GetInfo["PeerID"])", "release"}},
      {"unknown_name", {"QA_TEST_MISSING_NAME=GetInfo"}, "", {"create", "lookup GetInfo", "release"}},
  };
  // Only a text peer ID is reported; a non-text value, a failing GetInfo or a missing name each
  // give an empty peerId while retVal stays true.
  for (const auto& c : cases) {
    RegisteredTestAgent agent(c.settings);
    WinHost host;
    const Json::Value info = Info(host);
    EXPECT_EQ(info["peerId"].asString(), c.peer_id) << c.name;
    EXPECT_EQ(info["retVal"], Json::Value(true)) << c.name;
    EXPECT_EQ(host.Finish(), 1u);
    EXPECT_EQ(agent.AgentCalls(), c.calls) << c.name << ": one connection per request, released";
  }
}

// major.minor.build of the running system, read independently of the host.
std::string OsVersion() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  // RtlGetVersion is taken from ntdll because, unlike GetVersionExW, its answer does not depend on
  // the calling program's manifest; it returns 0 on success.
  const auto get_version = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (get_version == nullptr || get_version(&version) != 0) return "(no RtlGetVersion)";
  return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "." +
         std::to_string(version.dwBuildNumber);
}

// The key whose Version value the host reports as quorrelVersion.
const wchar_t kManagerKey[] = L"SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd";

TEST_F(QuorrelInfoTest, WithoutAnAgentTheManagerVersionComesFromTheRegistry) {
  // Removes any key from earlier runs so the first reply finds no manager.
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorrel Network");
  WinHost host;
  // A hand-off with no agent registered comes first; the info request after it must still be
  // answered.
  host.Send(DownloadRequest("http://x/a.zip"));
  const Json::Value bare = Info(host);
  // parentProcess names the test binary, which started the host.
  EXPECT_EQ(CompactJson(bare), R"({"nativeVersion":"1.0.0.7","osVersion":")" + OsVersion() +
                                   R"(","parentProcess":"zq_win_e2e_tests.exe","peerId":"","quorrelVersion":"","retVal":true})")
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
    // Each case overwrites Version on the same host; 255 units come back whole, 256 come back
    // empty, and é arrives as its UTF-8 bytes.
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kManagerKey, L"Version", c.version));
    const Json::Value info = Info(host);
    EXPECT_EQ(info["quorrelVersion"].asString(), c.reported) << c.name;
    EXPECT_EQ(info["nativeVersion"].asString(), "1.0.0.7") << c.name;
    EXPECT_EQ(info["retVal"], Json::Value(true)) << c.name;
  }
  // With the key deleted, the same host must report an empty version again.
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kManagerKey);
  EXPECT_EQ(Info(host)["quorrelVersion"].asString(), "") << "the key gone";
  EXPECT_EQ(host.Finish(), 1u);
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorrel Network");
}

}  // namespace
}  // namespace zq
