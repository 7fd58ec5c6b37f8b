/*
 * Tests DispatchRequest end to end against an in-memory platform. Each test seeds files under the
 * BHO folder or other platform doubles, then sends request texts through a fresh settings object
 * and the shared host context. It compares the exact reply text, or "(none)" when nothing is sent.
 * Between them the tests cover every table row and how replies echo the request. They also cover
 * the replacement of lone surrogates and bad bytes, requests refused without a reply, the stop
 * signal, and the size limit on replies.
 */
#include "host/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "host/command_table.h"
#include "host/framing.h"
#include "host/host_context.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

// The folder whose files the settings read and write; the constructor creates it so that writes to
// it succeed.
constexpr char kBho[] = "/home/user/.local/share/Quorrel Network/Quorrel/BHO";

class DispatcherTest : public testing::Test {
 protected:
  DispatcherTest() { memory_.files.AddFolder(kBho); }

  // The reply to `request`, or "(none)".
  std::string Reply(const std::string& request, bool* stop = nullptr) {
    // A new settings object for each request, so only the files and host_ carry state from one
    // request to the next.
    CHostSettings settings(memory_.platform);
    CommandContext context{*host_, settings};
    const DispatchResult result = DispatchRequest(request, context);
    if (stop) *stop = result.stop_reading;
    return result.reply.value_or("(none)");
  }

  // map operator[] creates an empty entry, so a file never written reads as "".
  std::string& File(const std::string& name) {
    return memory_.files.contents()[std::string(kBho) + "/" + name];
  }

  MemoryPlatform memory_;
  // Optional so that a test can destroy the host context part-way through, as at exit, and check
  // what it sends then.
  std::optional<HostContext> host_{std::in_place, memory_.platform};
};

TEST_F(DispatcherTest, EveryCommandThroughTheTable) {
  // This process chain is what leads GetQuorrelInfo to report "chromium" as parentProcess.
  memory_.processes.table = {{100, {7, "zq_ext_chrome"}}, {7, {1, "chromium"}}};
  memory_.system.versions[*memory_.processes.executable] = FileVersion{0x00010000, 0x00000007};
  memory_.automation.answer = [](const std::u16string& method, const std::vector<Variant>&, Variant* result) {
    // "GetInfo" answers with the ID expected as peerId; every other automation call gets 1.
    if (result) *result = method == u"GetInfo" ? Variant::String(u"0123456789ABCDEF") : Variant::Int32(1);
    return true;
  };
  // Seeded contents that the get, remove and filter commands below read or change.
  File("BlackListPages") = "page\n";
  File("BlackListWebsites") = "site\n";
  File("VelmorBhoFileterConfig.ini") = "[Monitor]\nFilterSitesForUI=*.filtered.example\n";
  struct {
    const char* name;
    std::string request;
    std::string reply;
  } const cases[] = {
      {"GetQuorrelInfo", R"({"funcName":"GetQuorrelInfo"})",
       R"({"funcName":"GetQuorrelInfo","result":[{"nativeVersion":"1.0.0.7","osVersion":"6.1.0",)"
       R"("parentProcess":"chromium","peerId":"0123456789ABCDEF","quorrelVersion":"","retVal":true}]})"},
      {"GetPluginEnabled", R"({"funcName":"GetPluginEnabled"})",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})"},
      {"GetIsMonitorProtocol", R"({"funcName":"GetIsMonitorProtocol","paramters":["MonitorIE"]})",
       R"({"funcName":"GetIsMonitorProtocol","paramters":["MonitorIE"],"result":[{"retVal":true},{"value":true}]})"},
      {"GetFiters", R"({"funcName":"GetFiters","paramters":["FilterDemain"]})",
       R"({"funcName":"GetFiters","paramters":["FilterDemain"],"result":[{"retVal":true},)"
       R"({"value":"*.filtered.example"}]})"},
      {"SetFilters", R"({"funcName":"SetFilters","paramters":["MonitorFileExt",".zip;"]})",
       R"({"funcName":"SetFilters","paramters":["MonitorFileExt",".zip;"],"result":[{"retVal":true},)"
       R"({"value":".zip;"}]})"},
      {"GetBlackListWebsites", R"({"funcName":"GetBlackListWebsites"})",
       R"({"funcName":"GetBlackListWebsites","result":[{"retVal":true},{"blackList":["site"]}]})"},
      {"GetBlackListPages", R"({"funcName":"GetBlackListPages"})",
       R"({"funcName":"GetBlackListPages","result":[{"retVal":true},{"blackList":["page"]}]})"},
      {"Feedback", R"({"funcName":"Feedback"})", R"({"funcName":"Feedback","result":[{"retVal":true}]})"},
      {"AddBlackListPage", R"({"funcName":"AddBlackListPage","paramters":["new page"]})",
       R"({"funcName":"AddBlackListPage","paramters":["new page"],"result":[{"retVal":true}]})"},
      {"RemoveBlackListPage", R"({"funcName":"RemoveBlackListPage","paramters":["page"]})",
       R"({"funcName":"RemoveBlackListPage","paramters":["page"],"result":[{"retVal":true}]})"},
      {"AddBlackListWebsite", R"({"funcName":"AddBlackListWebsite","paramters":["new site"]})",
       R"({"funcName":"AddBlackListWebsite","paramters":["new site"],"result":[{"retVal":true}]})"},
      {"RemoveBlackListWebsite", R"({"funcName":"RemoveBlackListWebsite","paramters":["site"]})",
       R"({"funcName":"RemoveBlackListWebsite","paramters":["site"],"result":[{"retVal":true}]})"},
      {"SetPluginEnabled", R"({"funcName":"SetPluginEnabled","paramters":[false]})", "(none)"},
      {"IsMoniterURL", R"({"funcName":"IsMoniterURL","paramters":["http://x.example/a.zip",""]})",
       R"({"funcName":"IsMoniterURL","paramters":["http://x.example/a.zip",""],"result":[{"retVal":true}]})"},
      {"SendBhoLaunchSourceStat", R"({"funcName":"SendBhoLaunchSourceStat","paramters":[3,"a.zip"]})", "(none)"},
      {"DownLoadByQuorrel", R"({"funcName":"DownLoadByQuorrel","paramters":["http://x.example/b.zip"]})",
       "(none)"},
      {"IsDownloadURL",
       R"({"funcName":"IsDownloadURL","paramters":["http://x.example/a.zip","","http://filtered.example/"]})",
       R"({"funcName":"IsDownloadURL","paramters":["http://x.example/a.zip","","http://filtered.example/"],)"
       R"("result":[{"retVal":false}]})"},
      {"GetMoniterDynamicLinks", R"({"funcName":"GetMoniterDynamicLinks"})",
       R"({"funcName":"GetMoniterDynamicLinks","result":[{"retVal":false}]})"},
      {"SetMoniterDynamicLinks", R"({"funcName":"SetMoniterDynamicLinks","paramters":[true]})", "(none)"},
      {"ChromeQuit", R"({"funcName":"ChromeQuit"})", "(none)"},
  };
  // Checks coverage both ways: adding a row to the table without a case here fails this test, and
  // so does a case without a row.
  std::set<std::string> covered;
  for (const auto& c : cases) {
    EXPECT_EQ(Reply(c.request), c.reply) << c.name;
    covered.insert(c.name);
  }
  std::set<std::string> commands;
  for (const CommandRow& row : CommandTable()) commands.emplace(row.name);
  EXPECT_EQ(covered, commands) << "every command has its row";

  // What the commands without a reply did.
  EXPECT_EQ(File("ChromeCfg"), "0");
  EXPECT_EQ(File("ChromeMoniterCfg"), "1");
  // AddBlackListPage added "new page" and RemoveBlackListPage then removed "page"; the websites
  // list changed the same way.
  EXPECT_EQ(File("BlackListPages"), "new page\n");
  EXPECT_EQ(File("BlackListWebsites"), "new site\n");
  EXPECT_NE(File("config.ini").find("ExtendNames=.zip;"), std::string::npos);
  // One launch attempt and a CommitTasks4(0, 0) call across all the commands that ran.
  EXPECT_EQ(memory_.launcher.attempts.size(), 1u);
  const std::vector<std::string>& calls = memory_.automation.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CommitTasks4(0, 0)"), calls.end());
  // The statistic is only sent here, when the context is destroyed, so the request count checked
  // before this point would be zero.
  host_.reset();  // sends what is queued, as at exit
  ASSERT_EQ(memory_.http->requests.size(), 1u);
  EXPECT_NE(memory_.http->requests[0].find("val1=3&val2=.zip"), std::string::npos);
}

// Replies are the parsed request with "result" set. Members come out sorted by key, an incoming
// "result" is replaced, comments are dropped, and rows that read arguments add a missing
// "paramters" as null. Escapes are rewritten with upper-case hex, and a literal backslash before u
// stays text.
TEST_F(DispatcherTest, BuildsRepliesFromTheRequestItself) {
  File("BlackListPages") = "a\n\xC3\xA9\n";
  struct {
    const char* name;
    std::string request;
    std::string reply;
  } const cases[] = {
      {"switch_on", R"({"funcName":"GetPluginEnabled"})",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})"},
      {"carried_members_in_key_order", R"({"z":[1,{"b":null}],"funcName":"GetPluginEnabled","a":"x"})",
       R"({"a":"x","funcName":"GetPluginEnabled","result":[{"retVal":true}],"z":[1,{"b":null}]})"},
      {"result_replaced", R"({"funcName":"GetMoniterDynamicLinks","result":7})",
       R"({"funcName":"GetMoniterDynamicLinks","result":[{"retVal":false}]})"},
      {"comments_dropped", "{/* c */\"funcName\":\"GetPluginEnabled\" // end\n}",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})"},
      {"black_list_in_file_order", R"({"funcName":"GetBlackListPages"})",
       "{\"funcName\":\"GetBlackListPages\",\"result\":[{\"retVal\":true},{\"blackList\":[\"a\",\"\xC3\xA9\"]}]}"},
      {"absent_paramters_added_as_null", R"({"funcName":"AddBlackListPage"})",
       R"({"funcName":"AddBlackListPage","paramters":null,"result":[{"retVal":true}]})"},
      {"missing_list", R"({"funcName":"GetBlackListWebsites"})",
       R"({"funcName":"GetBlackListWebsites","result":[{"retVal":false}]})"},
      {"control_characters_escaped", R"({"funcName":"GetPluginEnabled","x":"\u0001\n\"\\/"})",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}],"x":"\u0001\n\"\\/"})"},
      {"unicode_escape_digits_upper_case", R"({"funcName":"GetPluginEnabled","x":"\u001f\u001B"})",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}],"x":"\u001F\u001B"})"},
      {"escaped_backslash_before_u_is_text", R"({"funcName":"GetPluginEnabled","x":"\\u001f \\\u001f"})",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}],"x":"\\u001f \\\u001F"})"},
      {"number_read_as_text", R"({"funcName":"AddBlackListWebsite","paramters":[5]})",
       R"({"funcName":"AddBlackListWebsite","paramters":[5],"result":[{"retVal":true}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Reply(c.request), c.reply) << c.name;
  // The numeric argument 5 from the last case was stored as text.
  EXPECT_EQ(File("BlackListWebsites"), "5\n");
}

// JSON.stringify escapes a lone surrogate; browsers read it as U+FFFD, and
// so does the host, so that neither a reply nor a file gets anything but
// well-formed UTF-8.
TEST_F(DispatcherTest, OnlyWellFormedUtf8ReachesRepliesAndFiles) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const std::string smile = "\xF0\x9F\x98\x80";
  struct {
    const char* name;
    std::string argument;  // as JSON text
    std::string echoed;    // as JSON text in the reply
    std::string stored;    // the line in the file
  } const cases[] = {
      {"lone_low_surrogate", R"(\udc00x)", r + "x", r + "x"},
      {"lone_high_surrogate_at_the_end", R"(x\uD800)", "x" + r, "x" + r},
      {"high_surrogate_before_a_letter", R"(\ud800\u0041)", r + "A", r + "A"},
      {"high_surrogate_before_a_pair", R"(\ud800\ud83d\ude00)", r + smile, r + smile},
      {"pair_kept", R"(\ud83d\ude00)", smile, smile},
      {"escaped_backslash_is_text", R"(\\udc00)", R"(\\udc00)", R"(\udc00)"},
      {"encoded_surrogate_bytes", "\xED\xB0\x80", r + r + r, r + r + r},
  };
  for (const auto& c : cases) {
    File("BlackListPages").clear();
    EXPECT_EQ(Reply(R"({"funcName":"AddBlackListPage","paramters":[")" + c.argument + "\"]}"),
              R"({"funcName":"AddBlackListPage","paramters":[")" + c.echoed + R"("],"result":[{"retVal":true}]})")
        << c.name;
    // Each case starts from an empty list, so the file holds just that case's line.
    EXPECT_EQ(File("BlackListPages"), c.stored + "\n") << c.name;
  }

  // A comment containing a quotation mark must not throw off the repair of the string after it.
  EXPECT_EQ(Reply(R"({/* " */"funcName":"GetPluginEnabled","x":"\udc00"})"),
            R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}],"x":")" + r + "\"}")
      << "a quotation mark in a comment starts no string";
  EXPECT_EQ(Reply(R"({"funcName":"GetPluginEnabled","\udc00":1})"),
            R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}],")" + r + R"(":1})")
      << "member names too";
  // Bytes that are not valid UTF-8 in a list file: the four bytes after "ok" come back as four
  // U+FFFD.
  File("BlackListWebsites") = "ok\n\xED\xB0\x80\xC3\n";
  EXPECT_EQ(Reply(R"({"funcName":"GetBlackListWebsites"})"),
            R"({"funcName":"GetBlackListWebsites","result":[{"retVal":true},{"blackList":["ok",")" + r + r + r + r +
                R"("]}]})")
      << "a list written by another program";
}

// Each of these requests gets no reply, whether it is refused at parse, at lookup, or by an
// argument of the wrong type, or whether its command simply sends none.
TEST_F(DispatcherTest, RefusedRequestsGetNoReply) {
  struct {
    const char* name;
    std::string request;
  } const cases[] = {
      {"empty", ""},
      {"not_json", "{funcName"},
      {"unknown_name", R"({"funcName":"NoSuchCommand"})"},
      {"name_in_other_case", R"({"funcName":"getpluginenabled"})"},
      {"no_name", R"({"paramters":[]})"},
      {"array_root", R"(["GetPluginEnabled"])"},
      {"string_root", R"("GetPluginEnabled")"},
      {"too_deep", std::string(2000, '[') + std::string(2000, ']')},
      {"paramters_not_array", R"({"funcName":"AddBlackListPage","paramters":"x"})"},
      {"paramters_object", R"({"funcName":"AddBlackListPage","paramters":{"0":"x"}})"},
      {"text_argument_is_object", R"({"funcName":"AddBlackListPage","paramters":[{}]})"},
      {"flag_argument_is_text", R"({"funcName":"SetPluginEnabled","paramters":["yes"]})"},
      {"no_reply_command", R"({"funcName":"SetPluginEnabled","paramters":[false]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Reply(c.request), "(none)") << c.name;
  // Checks that no handler ran for a bad argument; operator[] makes the absent file read as "".
  EXPECT_EQ(File("BlackListPages"), "") << "no handler ran for a refused argument";
  // Only the no_reply_command case wrote the plugin switch; the "yes" case threw before writing
  // it.
  EXPECT_EQ(File("ChromeCfg"), "0");
}

TEST_F(DispatcherTest, OnlyChromeQuitStopsReading) {
  bool stop = false;
  // The stop flag is taken from the row alone, even though ChromeQuit sends no reply.
  EXPECT_EQ(Reply(R"({"funcName":"ChromeQuit"})", &stop), "(none)");
  EXPECT_TRUE(stop);
  EXPECT_NE(Reply(R"({"funcName":"GetPluginEnabled"})", &stop), "(none)");
  EXPECT_FALSE(stop);
}

TEST_F(DispatcherTest, OversizedReplyBecomesAFailure) {
  const std::string entry(9000, 'p');
  // 200 lines of 9001 bytes give about 1.8 MB. The expected reply shows that this is more than
  // kMaxReplyBytes, so the request is echoed with a bare failure and its other members, here
  // "n":1, are kept.
  for (int i = 0; i < 200; ++i) File("BlackListPages") += entry + "\n";
  EXPECT_EQ(Reply(R"({"funcName":"GetBlackListPages","n":1})"),
            R"({"funcName":"GetBlackListPages","n":1,"result":[{"retVal":false}]})");
  // Even the bare failure would be too large: nothing at all.
  const std::string huge(kMaxReplyBytes, 'h');
  EXPECT_EQ(Reply(R"({"funcName":"GetBlackListPages","n":")" + huge + "\"}"), "(none)");
}

}  // namespace
}  // namespace zq
