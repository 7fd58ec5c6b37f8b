// The black lists and switches, on the real executable and real files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <set>
#include <string>

#include "tests/e2e/host_process.h"

namespace zq {
namespace {

// Builds a request as the host reads it; argument_json is raw JSON placed inside the "paramters"
// array, and an empty one leaves the key out. For example, Request("AddBlackListPage", "\"a\"")
// gives {"funcName":"AddBlackListPage","paramters":["a"]}.
std::string Request(const std::string& name, const std::string& argument_json = "") {
  std::string request = R"({"funcName":")" + name + "\"";
  if (!argument_json.empty()) request += R"(,"paramters":[)" + argument_json + "]";
  return request + "}";
}

// The tests compare whole replies as strings, so key order and spacing here must match the host's
// output byte for byte; result is appended raw, such as kTrue.
std::string Reply(const std::string& name, const std::string& argument_json, const std::string& result) {
  std::string reply = R"({"funcName":")" + name + "\"";
  if (!argument_json.empty()) reply += R"(,"paramters":[)" + argument_json + "]";
  return reply + R"(,"result":)" + result + "}";
}

// Adds quotes but escapes nothing, so it only fits texts without quotes or backslashes.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Each test gets a fresh tree whose BHO folder exists before any host starts.
class HostSettingsTest : public testing::Test {
 protected:
  HostSettingsTest() { tree_.CreateBho(); }
  std::string Path(const std::string& name) const { return tree_.bho() + "/" + name; }

  // list is "Website" or "Page", naming AddBlackListWebsite or AddBlackListPage.
  std::string Add(Host& host, const std::string& list, const std::string& text) {
    return host.Ask(Request("AddBlackList" + list, Quoted(text)));
  }
  std::string Remove(Host& host, const std::string& list, const std::string& text) {
    return host.Ask(Request("RemoveBlackList" + list, Quoted(text)));
  }

  HostTree tree_;
};

// The results of file operations: an array holding one object with the retVal.
const char kTrue[] = R"([{"retVal":true}])";
const char kFalse[] = R"([{"retVal":false}])";

TEST_F(HostSettingsTest, AddRemoveAndReadBothLists) {
  // A new host runs for each list.
  for (const std::string list : {"Website", "Page"}) {
    const std::string file = Path(list == "Website" ? "BlackListWebsites" : "BlackListPages");
    // The getter takes a plural, as in GetBlackListPages, unlike the add and remove names.
    const std::string get = "GetBlackList" + list + "s";
    Host host(tree_);
    // A missing list file reads as false.
    EXPECT_EQ(host.Ask(Request(get)), Reply(get, "", kFalse)) << "missing file";
    // Removing from a missing file also answers false.
    EXPECT_EQ(Remove(host, list, "a"), Reply("RemoveBlackList" + list, "\"a\"", kFalse));
    EXPECT_FALSE(FileExists(file)) << "remove creates nothing";

    // Duplicates and the empty text are each accepted, and are appended in order, one per line.
    for (const char* text : {"a.com", "b.org", "a.com", "", "é.com"}) {
      EXPECT_EQ(Add(host, list, text), Reply("AddBlackList" + list, Quoted(text), kTrue));
    }
    EXPECT_EQ(ReadFile(file), "a.com\nb.org\na.com\n\né.com\n");
    EXPECT_EQ(host.Ask(Request(get)),
              Reply(get, "", R"([{"retVal":true},{"blackList":["a.com","b.org","a.com","","é.com"]}])"));

    // "a.com" was added twice; both lines go.
    EXPECT_EQ(Remove(host, list, "a.com"), Reply("RemoveBlackList" + list, "\"a.com\"", kTrue))
        << "one remove deletes both copies";
    EXPECT_EQ(Remove(host, list, ""), Reply("RemoveBlackList" + list, "\"\"", kTrue))
        << "the empty text removes empty lines";
    EXPECT_EQ(ReadFile(file), "b.org\né.com\n");
    // A text that is not in the list still answers true and leaves the file as it was.
    EXPECT_EQ(Remove(host, list, "zzz"), Reply("RemoveBlackList" + list, "\"zzz\"", kTrue));
    EXPECT_EQ(ReadFile(file), "b.org\né.com\n");
    EXPECT_EQ(Remove(host, list, "b.org"), Reply("RemoveBlackList" + list, "\"b.org\"", kTrue));
    EXPECT_EQ(Remove(host, list, "é.com"), Reply("RemoveBlackList" + list, "\"é.com\"", kTrue));
    EXPECT_EQ(ReadFile(file), "");
    // An empty file answers like a missing one.
    EXPECT_EQ(host.Ask(Request(get)), Reply(get, "", kFalse)) << "empty file";
    EXPECT_EQ(host.Finish(), 1);
  }
}

// Texts of 9998 bytes are accepted and 9999 are refused. The 5000 "é" make only 5000 characters
// but 10000 bytes, and are refused, so the limit is in bytes.
TEST_F(HostSettingsTest, LengthLimitCountsBytes) {
  Host host(tree_);
  const std::string fits(9998, 'x');
  const std::string too_long(9999, 'y');
  std::string accents;
  for (int i = 0; i < 5000; ++i) accents += "é";  // 5,000 characters, 10,000 bytes
  EXPECT_EQ(Add(host, "Page", fits), Reply("AddBlackListPage", Quoted(fits), kTrue));
  EXPECT_EQ(Add(host, "Page", too_long), Reply("AddBlackListPage", Quoted(too_long), kFalse));
  EXPECT_EQ(Add(host, "Page", accents), Reply("AddBlackListPage", Quoted(accents), kFalse));
  // Unlike an absent text, a text over the limit makes a remove answer false.
  EXPECT_EQ(Remove(host, "Page", too_long), Reply("RemoveBlackListPage", Quoted(too_long), kFalse));
  EXPECT_EQ(ReadFile(Path("BlackListPages")), fits + "\n");
  EXPECT_EQ(Remove(host, "Page", fits), Reply("RemoveBlackListPage", Quoted(fits), kTrue));
  EXPECT_EQ(ReadFile(Path("BlackListPages")), "");
  EXPECT_EQ(host.Finish(), 1);
}

// The JSON escapes reach the host as real CR and LF characters; a text holding either is refused
// by add and by remove, and the file stays as it was.
TEST_F(HostSettingsTest, LineBreaksInTextsAreRefused) {
  WriteFile(Path("BlackListWebsites"), "a\nb\n");
  Host host(tree_);
  for (const char* json : {R"("a\nb")", R"("a\r")", R"("\n")"}) {
    EXPECT_EQ(host.Ask(Request("AddBlackListWebsite", json)), Reply("AddBlackListWebsite", json, kFalse));
    EXPECT_EQ(host.Ask(Request("RemoveBlackListWebsite", json)), Reply("RemoveBlackListWebsite", json, kFalse));
  }
  EXPECT_EQ(ReadFile(Path("BlackListWebsites")), "a\nb\n");
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(HostSettingsTest, ListsWrittenOnWindowsReadTheSame) {
  // "one\r\n\r\ntwo" reads as ["one","","two"]: CRLF counts as one break, and a last line without
  // a break still counts.
  WriteFile(Path("BlackListPages"), "one\r\n\r\ntwo");
  Host host(tree_);
  EXPECT_EQ(host.Ask(Request("GetBlackListPages")),
            Reply("GetBlackListPages", "", R"([{"retVal":true},{"blackList":["one","","two"]}])"));
  EXPECT_EQ(Remove(host, "Page", "one"), Reply("RemoveBlackListPage", "\"one\"", kTrue));
  // A rewrite ends every line with a bare LF.
  EXPECT_EQ(ReadFile(Path("BlackListPages")), "\ntwo\n") << "the last line gains its line break";
  EXPECT_EQ(host.Finish(), 1);
}

// Another program may leave the last line without its line break: the new
// entry still goes on a line of its own.
TEST_F(HostSettingsTest, AnAddNeverJoinsAnUnterminatedLastLine) {
  WriteFile(Path("BlackListWebsites"), "a.example\nb.example");
  Host host(tree_);
  EXPECT_EQ(Add(host, "Website", "c.example"), Reply("AddBlackListWebsite", "\"c.example\"", kTrue));
  // b.example gains its break before c.example is appended.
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

// A link that another user planted in the BHO folder, naming a private file
// of this user, is an unreadable file: nothing of the target is handed out
// or copied, and the link stays.
TEST_F(HostSettingsTest, ALinkOfAnotherUserIsNotFollowed) {
  constexpr uid_t kOtherUser = 65534;
  const std::string secret = tree_.root() + "/secret";
  WriteFile(secret, "private line\n");
  chmod(secret.c_str(), 0600);
  std::filesystem::create_symlink(secret, Path("BlackListPages"));
  // Changing the owner of a link fails without the rights to do so; the test is then skipped.
  if (lchown(Path("BlackListPages").c_str(), kOtherUser, kOtherUser) != 0) {
    GTEST_SKIP() << "giving a link to another user needs root";
  }
  Host host(tree_);
  // Reading, adding and removing all fail while the link is there.
  EXPECT_EQ(host.Ask(Request("GetBlackListPages")), Reply("GetBlackListPages", "", kFalse));
  EXPECT_EQ(Add(host, "Page", "more"), Reply("AddBlackListPage", "\"more\"", kFalse));
  EXPECT_EQ(Remove(host, "Page", "x"), Reply("RemoveBlackListPage", "\"x\"", kFalse));
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("BlackListPages")));
  EXPECT_EQ(ReadFile(secret), "private line\n");
}

// A relative XDG_DATA_HOME names no folder: the data folder is under HOME.
TEST_F(HostSettingsTest, ARelativeDataHomeIsIgnored) {
  const std::string bho = tree_.home() + "/.local/share/Quorrel Network/Quorrel/BHO";
  MakeFolders(bho);
  Host host(tree_, {"XDG_DATA_HOME=data"});
  EXPECT_EQ(Add(host, "Page", "a"), Reply("AddBlackListPage", "\"a\"", kTrue));
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_EQ(ReadFile(bho + "/BlackListPages"), "a\n");
  // The usual BHO folder under the tree's data home gets nothing.
  EXPECT_FALSE(FileExists(Path("BlackListPages")));
}

TEST_F(HostSettingsTest, WithoutTheBhoFolderFilesFailAndSwitchesStillChange) {
  // This tree never has CreateBho called, so its BHO folder does not exist.
  HostTree bare;
  Host host(bare);
  EXPECT_EQ(Add(host, "Page", "a"), Reply("AddBlackListPage", "\"a\"", kFalse));
  EXPECT_EQ(Remove(host, "Website", "a"), Reply("RemoveBlackListWebsite", "\"a\"", kFalse));
  // A set gets no reply, yet the next get sees the new value.
  host.ExpectNoReply(Request("SetPluginEnabled", "false"));
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse));
  EXPECT_EQ(host.Finish(), 1);
  // A failed write does not create the folder.
  EXPECT_FALSE(FileExists(bare.bho()));
}

// Only "0" and "1" count, with whitespace around them allowed, as in " 1\n" and "0\r\n". Anything
// else, or no file, gives the defaults: plugin on, dynamic links off.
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
    // Both files are removed before each case so that the content of the one before does not carry
    // over.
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
  // A folder standing where ChromeCfg should be reads as a missing file.
  MakeFolders(Path("ChromeCfg"));
  Host host(tree_);
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kTrue)) << "a folder";
  host.ExpectNoReply(Request("SetPluginEnabled", "false"));
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse))
      << "set even when the file cannot be written";
  EXPECT_EQ(host.Finish(), 1);
}

// The first host writes the switches; the second host reads them at start and never again.
TEST_F(HostSettingsTest, SwitchesPersistAndAreReadOnceAtStart) {
  {
    Host host(tree_);
    host.ExpectNoReply(Request("SetPluginEnabled", "false"));
    // This switch is set with 1 and the plugin switch with false; the host accepts both.
    host.ExpectNoReply(Request("SetMoniterDynamicLinks", "1"));
    EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse));
    EXPECT_EQ(host.Ask(Request("GetMoniterDynamicLinks")), Reply("GetMoniterDynamicLinks", "", kTrue));
    EXPECT_EQ(host.Finish(), 1);
  }
  EXPECT_EQ(ReadFile(Path("ChromeCfg")), "0");
  EXPECT_EQ(ReadFile(Path("ChromeMoniterCfg")), "1");

  Host host(tree_);
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse));
  WriteFile(Path("ChromeCfg"), "1");
  WriteFile(Path("ChromeMoniterCfg"), "0");
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kFalse))
      << "a change by another program is not seen";
  // ChromeMoniterCfg now holds "0", but the value read at start stays true.
  EXPECT_EQ(host.Ask(Request("GetMoniterDynamicLinks")), Reply("GetMoniterDynamicLinks", "", kTrue));
  EXPECT_EQ(host.Finish(), 1);
}

// The list is a link to a 0600 file elsewhere. A rewrite goes through the link into that file: the
// link stays and the mode stays 0600.
TEST_F(HostSettingsTest, RewritesKeepLinksAndPermissions) {
  const std::string real = tree_.root() + "/elsewhere";
  WriteFile(real, "keep\ndrop\n");
  chmod(real.c_str(), 0600);
  std::filesystem::create_symlink(real, Path("BlackListPages"));
  Host host(tree_);
  EXPECT_EQ(Remove(host, "Page", "drop"), Reply("RemoveBlackListPage", "\"drop\"", kTrue));
  EXPECT_EQ(Add(host, "Page", "more"), Reply("AddBlackListPage", "\"more\"", kTrue));
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("BlackListPages")));
  EXPECT_EQ(ReadFile(real), "keep\nmore\n");
  struct stat info;
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Setting the value the file already holds leaves the file untouched. The inode check would catch
// a write that swaps in a new file.
TEST_F(HostSettingsTest, UnchangedContentIsNotRewritten) {
  WriteFile(Path("ChromeCfg"), "0");
  struct stat before, after;
  ASSERT_EQ(stat(Path("ChromeCfg").c_str(), &before), 0);
  Host host(tree_);
  host.ExpectNoReply(Request("SetPluginEnabled", "false"));
  EXPECT_EQ(host.Finish(), 1);
  ASSERT_EQ(stat(Path("ChromeCfg").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a replacement";
}

// A FIFO with no writer can block a plain open; here the host answers at once. The switch reads as
// its default and the lists fail.
TEST_F(HostSettingsTest, FifosInPlaceOfFilesNeverStallTheHost) {
  for (const char* name : {"ChromeCfg", "BlackListPages", "BlackListWebsites"}) {
    ASSERT_EQ(mkfifo(Path(name).c_str(), 0644), 0) << name;
  }
  Host host(tree_);
  EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", kTrue));
  EXPECT_EQ(host.Ask(Request("GetBlackListPages")), Reply("GetBlackListPages", "", kFalse));
  EXPECT_EQ(Add(host, "Page", "a"), Reply("AddBlackListPage", "\"a\"", kFalse));
  EXPECT_EQ(Remove(host, "Website", "a"), Reply("RemoveBlackListWebsite", "\"a\"", kFalse));
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(HostSettingsTest, ConcurrentHostsLoseNoEntry) {
  WriteFile(Path("BlackListWebsites"), "seed\n");
  constexpr int kHosts = 4;
  constexpr int kEntries = 60;
  std::vector<std::thread> drivers;
  for (int h = 0; h < kHosts; ++h) {
    // h is captured by value since the loop moves on; tree_ is shared by all four hosts.
    drivers.emplace_back([&, h] {
      Host host(tree_);
      for (int i = 0; i < kEntries; ++i) {
        const std::string entry = "host" + std::to_string(h) + "-" + std::to_string(i);
        EXPECT_EQ(Add(host, "Website", entry), Reply("AddBlackListWebsite", Quoted(entry), kTrue));
        // On each step with i % 3 == 2 the entry from the step before is removed.
        if (i % 3 == 2) {  // remove an earlier one while the others keep adding
          const std::string gone = "host" + std::to_string(h) + "-" + std::to_string(i - 1);
          EXPECT_EQ(Remove(host, "Website", gone), Reply("RemoveBlackListWebsite", Quoted(gone), kTrue));
        }
      }
      EXPECT_EQ(host.Finish(), 1);
    });
  }
  for (std::thread& driver : drivers) driver.join();

  std::multiset<std::string> expected{"seed"};
  for (int h = 0; h < kHosts; ++h) {
    for (int i = 0; i < kEntries; ++i) {
      // Entries with i % 3 == 1 are removed on the next step, unless they are the last. With 60
      // entries each host keeps 40, so 160 lines plus "seed" are expected.
      if (i % 3 != 1 || i + 1 >= kEntries) expected.insert("host" + std::to_string(h) + "-" + std::to_string(i));
    }
  }
  // A multiset ignores the order of lines across hosts, but a lost or doubled line still makes it
  // differ.
  std::multiset<std::string> found;
  std::string content = ReadFile(Path("BlackListWebsites")).value_or("");
  for (size_t at = 0; at < content.size();) {
    const size_t end = content.find('\n', at);
    found.insert(content.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace zq
