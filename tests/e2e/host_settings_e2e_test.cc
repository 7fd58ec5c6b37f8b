// The black lists and switches, on the real executable and real files.
#include <cstdio>
#include <string>

#include "tests/e2e/host_settings_fixture.h"

namespace zq {
namespace {

TEST_F(HostSettingsTest, AddRemoveAndReadBothLists) {
  // The same sequence runs for both lists, with a fresh host each time.
  for (const std::string list : {"Website", "Page"}) {
    const std::string file = Path(list == "Website" ? "BlackListWebsites" : "BlackListPages");
    const std::string get = "GetBlackList" + list + "s";
    Host host(tree_);
    // A missing list file is answered with retVal false and no blackList.
    EXPECT_EQ(host.Ask(Request(get)), Reply(get, "", kFalse)) << "missing file";
    EXPECT_EQ(Remove(host, list, "a"), Reply("RemoveBlackList" + list, "\"a\"", kFalse));
    // Removing from a missing list fails and leaves no file behind.
    EXPECT_FALSE(FileExists(file)) << "remove creates nothing";

    // Duplicates and the empty text are each added as their own line; the list is not
    // deduplicated.
    for (const char* text : {"a.com", "b.org", "a.com", "", "é.com"}) {
      EXPECT_EQ(Add(host, list, text), Reply("AddBlackList" + list, Quoted(text), kTrue));
    }
    EXPECT_EQ(ReadFile(file), "a.com\nb.org\na.com\n\né.com\n");
    // A successful read returns two objects: retVal, then the lines in file order.
    EXPECT_EQ(host.Ask(Request(get)),
              Reply(get, "", R"([{"retVal":true},{"blackList":["a.com","b.org","a.com","","é.com"]}])"));

    EXPECT_EQ(Remove(host, list, "a.com"), Reply("RemoveBlackList" + list, "\"a.com\"", kTrue))
        << "one remove deletes both copies";
    // The empty text matches only empty lines, so "b.org" and "é.com" are left.
    EXPECT_EQ(Remove(host, list, ""), Reply("RemoveBlackList" + list, "\"\"", kTrue))
        << "the empty text removes empty lines";
    EXPECT_EQ(ReadFile(file), "b.org\né.com\n");
    // Removing a text that is absent still succeeds and leaves the file unchanged.
    EXPECT_EQ(Remove(host, list, "zzz"), Reply("RemoveBlackList" + list, "\"zzz\"", kTrue));
    EXPECT_EQ(ReadFile(file), "b.org\né.com\n");
    EXPECT_EQ(Remove(host, list, "b.org"), Reply("RemoveBlackList" + list, "\"b.org\"", kTrue));
    EXPECT_EQ(Remove(host, list, "é.com"), Reply("RemoveBlackList" + list, "\"é.com\"", kTrue));
    EXPECT_EQ(ReadFile(file), "");
    // An empty file reads like a missing one: retVal false.
    EXPECT_EQ(host.Ask(Request(get)), Reply(get, "", kFalse)) << "empty file";
    EXPECT_EQ(host.Finish(), 1);
  }
}

TEST_F(HostSettingsTest, LengthLimitCountsBytes) {
  Host host(tree_);
  // 9998 bytes are accepted and 9999 refused, so the limit lies between them. The 5,000 "é"
  // characters are refused, which shows the host counts bytes, not characters.
  const std::string fits(9998, 'x');
  const std::string too_long(9999, 'y');
  std::string accents;
  for (int i = 0; i < 5000; ++i) accents += "é";  // 5,000 characters, 10,000 bytes
  EXPECT_EQ(Add(host, "Page", fits), Reply("AddBlackListPage", Quoted(fits), kTrue));
  EXPECT_EQ(Add(host, "Page", too_long), Reply("AddBlackListPage", Quoted(too_long), kFalse));
  EXPECT_EQ(Add(host, "Page", accents), Reply("AddBlackListPage", Quoted(accents), kFalse));
  // A remove with an over-long text fails too, so the list still holds only the fitting entry.
  EXPECT_EQ(Remove(host, "Page", too_long), Reply("RemoveBlackListPage", Quoted(too_long), kFalse));
  EXPECT_EQ(ReadFile(Path("BlackListPages")), fits + "\n");
  EXPECT_EQ(Remove(host, "Page", fits), Reply("RemoveBlackListPage", Quoted(fits), kTrue));
  EXPECT_EQ(ReadFile(Path("BlackListPages")), "");
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(HostSettingsTest, LineBreaksInTextsAreRefused) {
  WriteFile(Path("BlackListWebsites"), "a\nb\n");
  Host host(tree_);
  // These are JSON escapes, so the host sees real line breaks. A carriage return alone is refused
  // as well.
  for (const char* json : {R"("a\nb")", R"("a\r")", R"("\n")"}) {
    EXPECT_EQ(host.Ask(Request("AddBlackListWebsite", json)), Reply("AddBlackListWebsite", json, kFalse));
    EXPECT_EQ(host.Ask(Request("RemoveBlackListWebsite", json)), Reply("RemoveBlackListWebsite", json, kFalse));
  }
  // The file is untouched: no add appended, and no remove took out "a" or "b".
  EXPECT_EQ(ReadFile(Path("BlackListWebsites")), "a\nb\n");
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(HostSettingsTest, ListsWrittenOnWindowsReadTheSame) {
  // CRLF line ends and a final line without a break are read as plain lines.
  WriteFile(Path("BlackListPages"), "one\r\n\r\ntwo");
  Host host(tree_);
  EXPECT_EQ(host.Ask(Request("GetBlackListPages")),
            Reply("GetBlackListPages", "", R"([{"retVal":true},{"blackList":["one","","two"]}])"));
  EXPECT_EQ(Remove(host, "Page", "one"), Reply("RemoveBlackListPage", "\"one\"", kTrue));
  // A rewrite uses "\n" and ends every line, including "two".
  EXPECT_EQ(ReadFile(Path("BlackListPages")), "\ntwo\n") << "the last line gains its line break";
  EXPECT_EQ(host.Finish(), 1);
}

// Another program may leave the last line without its line break: the new
// entry still goes on a line of its own.
TEST_F(HostSettingsTest, AnAddNeverJoinsAnUnterminatedLastLine) {
  // The file ends in "b.example" without a line break.
  WriteFile(Path("BlackListWebsites"), "a.example\nb.example");
  Host host(tree_);
  EXPECT_EQ(Add(host, "Website", "c.example"), Reply("AddBlackListWebsite", "\"c.example\"", kTrue));
  EXPECT_EQ(ReadFile(Path("BlackListWebsites")), "a.example\nb.example\nc.example\n");
  EXPECT_EQ(host.Ask(Request("GetBlackListWebsites")),
            Reply("GetBlackListWebsites", "", R"([{"retVal":true},{"blackList":["a.example","b.example","c.example"]}])"));
  EXPECT_EQ(host.Finish(), 1);
}

// JSON.stringify escapes a lone surrogate; it is read as U+FFFD, so that the
// reply and the list hold well-formed UTF-8.
TEST_F(HostSettingsTest, LoneSurrogatesAreStoredAsReplacementCharacters) {
  Host host(tree_);
  EXPECT_EQ(host.Ask(Request("AddBlackListWebsite", R"("\udc00x")")),
            Reply("AddBlackListWebsite", "\"\xEF\xBF\xBDx\"", kTrue));
  EXPECT_EQ(ReadFile(Path("BlackListWebsites")), "\xEF\xBF\xBDx\n");
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(HostSettingsTest, WithoutTheBhoFolderFilesFailAndSwitchesStillChange) {
  // This tree never gets CreateBho, so the host has no BHO folder.
  HostTree bare;
  Host host(bare);
  EXPECT_EQ(Add(host, "Page", "a"), Reply("AddBlackListPage", "\"a\"", kFalse));
  EXPECT_EQ(Remove(host, "Website", "a"), Reply("RemoveBlackListWebsite", "\"a\"", kFalse));
  // A Set is answered with nothing even when its file cannot be written.
  host.ExpectNoReply(Request("SetPluginEnabled", "false"));
  // The in-memory switch changed even though nothing was saved.
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse));
  EXPECT_EQ(host.Finish(), 1);
  // The host created no BHO folder while failing those writes.
  EXPECT_FALSE(FileExists(bare.bho()));
}

TEST_F(HostSettingsTest, SwitchFilesLoadOnlyZeroAndOne) {
  struct {
    const char* content;  // nullptr: no file
    bool plugin_enabled;
    bool dynamic_links;
  } const cases[] = {
      {nullptr, true, false}, {"0", false, false}, {"1", true, true},   {"2", true, false},
      {"word", true, false},  {"", true, false},   {" 1\n", true, true}, {"0\r\n", false, false},
  };
  for (const auto& c : cases) {
    const std::string label = c.content ? std::string("\"") + c.content + "\"" : "missing";
    // Both files are deleted first, so the "missing" case starts with neither file.
    for (const char* file : {"ChromeCfg", "ChromeMoniterCfg"}) std::remove(Path(file).c_str());
    if (c.content) {
      WriteFile(Path("ChromeCfg"), c.content);
      WriteFile(Path("ChromeMoniterCfg"), c.content);
    }
    Host host(tree_);
    EXPECT_EQ(host.Ask(Request("GetPluginEnabled")),
              Reply("GetPluginEnabled", "", c.plugin_enabled ? kTrue : kFalse)) << label;
    EXPECT_EQ(host.Ask(Request("GetMoniterDynamicLinks")),
              Reply("GetMoniterDynamicLinks", "", c.dynamic_links ? kTrue : kFalse)) << label;
    EXPECT_EQ(host.Finish(), 1);
  }
  std::remove(Path("ChromeCfg").c_str());
  // A folder named ChromeCfg cannot be read or written as a file; the host keeps its default.
  MakeFolders(Path("ChromeCfg"));
  Host host(tree_);
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kTrue)) << "a folder";
  host.ExpectNoReply(Request("SetPluginEnabled", "false"));
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse))
      << "set even when the file cannot be written";
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(HostSettingsTest, SwitchesPersistAndAreReadOnceAtStart) {
  {
    Host host(tree_);
    host.ExpectNoReply(Request("SetPluginEnabled", "false"));
    host.ExpectNoReply(Request("SetMoniterDynamicLinks", "1"));
    EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse));
    EXPECT_EQ(host.Ask(Request("GetMoniterDynamicLinks")), Reply("GetMoniterDynamicLinks", "", kTrue));
    EXPECT_EQ(host.Finish(), 1);
  }
  // Switch files are written as the bare digit, with no line break.
  EXPECT_EQ(ReadFile(Path("ChromeCfg")), "0");
  EXPECT_EQ(ReadFile(Path("ChromeMoniterCfg")), "1");

  Host host(tree_);
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse));
  WriteFile(Path("ChromeCfg"), "1");
  WriteFile(Path("ChromeMoniterCfg"), "0");
  // The switches are read once when the host starts; files changed later are ignored until the
  // next start.
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse))
      << "a change by another program is not seen";
  EXPECT_EQ(host.Ask(Request("GetMoniterDynamicLinks")), Reply("GetMoniterDynamicLinks", "", kTrue));
  EXPECT_EQ(host.Finish(), 1);
}

}  // namespace
}  // namespace zq
