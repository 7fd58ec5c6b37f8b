// The black lists and switches where Linux alone has the case: links,
// permissions, inodes, FIFOs, XDG_DATA_HOME, and hosts started from many
// threads at once.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/host_settings_fixture.h"

namespace zq {
namespace {

// A link that another user planted in the BHO folder, naming a private file
// of this user, is an unreadable file: nothing of the target is handed out
// or copied, and the link stays.
TEST_F(HostSettingsTest, ALinkOfAnotherUserIsNotFollowed) {
  constexpr uid_t kOtherUser = 65534;
  const std::string secret = tree_.root() + "/secret";
  WriteFile(secret, "private line\n");
  chmod(secret.c_str(), 0600);
  std::filesystem::create_symlink(secret, Path("BlackListPages"));
  if (lchown(Path("BlackListPages").c_str(), kOtherUser, kOtherUser) != 0) {
    GTEST_SKIP() << "giving a link to another user needs root";
  }
  Host host(tree_);
  EXPECT_EQ(host.Ask(Request("GetBlackListPages")), Reply("GetBlackListPages", "", kFalse));
  EXPECT_EQ(Add(host, "Page", "more"), Reply("AddBlackListPage", "\"more\"", kFalse));
  EXPECT_EQ(Remove(host, "Page", "x"), Reply("RemoveBlackListPage", "\"x\"", kFalse));
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("BlackListPages")));
  EXPECT_EQ(ReadFile(secret), "private line\n");
}

// The folders on the way to the BHO folder as users have them: this user's
// links are followed and its folders used whatever their mode; a folder or
// link of another user there (or a folder such a link names) makes the BHO
// folder none, so the host neither takes their settings nor writes its
// lists where they read them. Cases with another user need root.
TEST(BhoFolderTest, OwnWaysAreUsedAndOtherUsersWaysAreNot) {
  constexpr uid_t kOtherUser = 65534;
  struct {
    const char* name;
    const char* step;  // below the data folder
    bool link;         // the step is made a link to a copy of it elsewhere
    mode_t mode;       // given to the step (its copy, for a link); 0: as made
    bool give_away;    // the step (its copy, for a link) to the other user
    bool give_link_away;
    bool used;
  } const cases[] = {
      {"own_link", "Quorrel Network", true, 0, false, false, true},
      {"own_link_to_the_bho_folder", "Quorrel Network/Quorrel/BHO", true, 0, false, false, true},
      {"own_folder_everybody_writes", "Quorrel Network/Quorrel/BHO", false, 0777, false, false, true},
      {"link_of_another_user", "Quorrel Network", true, 0, false, true, false},
      {"own_link_to_a_folder_of_another_user", "Quorrel Network/Quorrel", true, 0777, true, false, false},
      {"folder_of_another_user", "Quorrel Network/Quorrel/BHO", false, 0777, true, false, false},
  };
  for (const auto& c : cases) {
    HostTree tree;
    tree.CreateBho();
    WriteFile(tree.bho() + "/ChromeCfg", "0");
    const std::string step = tree.data_home() + "/" + c.step;
    std::string real = step;
    if (c.link) {
      real = tree.root() + "/elsewhere/" + c.step;
      MakeFolders(real.substr(0, real.rfind('/')));
      std::filesystem::rename(step, real);
      std::filesystem::create_directory_symlink(real, step);
    }
    if (c.mode != 0) chmod(real.c_str(), c.mode);
    if ((c.give_away && lchown(real.c_str(), kOtherUser, kOtherUser) != 0) ||
        (c.give_link_away && lchown(step.c_str(), kOtherUser, kOtherUser) != 0)) {
      ASSERT_NE(geteuid(), 0u) << c.name;
      std::cout << c.name << " skipped: giving a folder to another user needs root\n";
      continue;
    }
    Host host(tree);
    // ChromeCfg "0" switches the plugin off where the folder is used.
    EXPECT_EQ(host.Ask(Request("GetPluginEnabled")), Reply("GetPluginEnabled", "", c.used ? kFalse : kTrue))
        << c.name;
    EXPECT_EQ(host.Ask(Request("AddBlackListPage", "\"a\"")), Reply("AddBlackListPage", "\"a\"", c.used ? kTrue : kFalse))
        << c.name;
    EXPECT_EQ(host.Finish(), 1);
    EXPECT_EQ(ReadFile(tree.bho() + "/BlackListPages"), c.used ? std::optional<std::string>("a\n") : std::nullopt)
        << c.name;
  }
}

// Under umask 077 the host's first writes are this user's alone: the
// folders it makes for the peer store (as FolderMaker promises) and the
// files it creates, which the download manager, run by the same user,
// still reads. A file that was there keeps its mode.
TEST_F(HostSettingsTest, FirstWritesUnderATightUmaskAreThisUsersAlone) {
  WriteFile(Path("BlackListWebsites"), "seed\n");
  chmod(Path("BlackListWebsites").c_str(), 0644);
  const mode_t previous = umask(077);
  Host host(tree_);
  umask(previous);
  EXPECT_EQ(Add(host, "Page", "a"), Reply("AddBlackListPage", "\"a\"", kTrue));
  EXPECT_EQ(Add(host, "Website", "b"), Reply("AddBlackListWebsite", "\"b\"", kTrue));
  host.ExpectNoReply(Request("SetPluginEnabled", "false"));
  EXPECT_EQ(host.Finish(), 1);
  auto mode = [](const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  };
  EXPECT_EQ(mode(Path("BlackListPages")), 0600u);
  EXPECT_EQ(mode(Path("ChromeCfg")), 0600u);
  EXPECT_EQ(mode(Path("BlackListWebsites")), 0644u);
  const std::string store = tree_.sysroot() + "/var/lib/Quorrel Network";
  EXPECT_EQ(mode(store), 0700u);
  EXPECT_EQ(mode(store + "/DoravadeDev"), 0700u);
  EXPECT_EQ(mode(store + "/DoravadeDev/pub_store.dat"), 0600u);
  EXPECT_NE(ReadFile(store + "/DoravadeDev/pub_store.dat").value_or("").find("[peerid]"), std::string::npos);
}

// A relative XDG_DATA_HOME names no folder: the data folder is under HOME.
TEST_F(HostSettingsTest, ARelativeDataHomeIsIgnored) {
  const std::string bho = tree_.home() + "/.local/share/Quorrel Network/Quorrel/BHO";
  MakeFolders(bho);
  Host host(tree_, {"XDG_DATA_HOME=data"});
  EXPECT_EQ(Add(host, "Page", "a"), Reply("AddBlackListPage", "\"a\"", kTrue));
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_EQ(ReadFile(bho + "/BlackListPages"), "a\n");
  EXPECT_FALSE(FileExists(Path("BlackListPages")));
}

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
    drivers.emplace_back([&, h] {
      Host host(tree_);
      for (int i = 0; i < kEntries; ++i) {
        const std::string entry = "host" + std::to_string(h) + "-" + std::to_string(i);
        EXPECT_EQ(Add(host, "Website", entry), Reply("AddBlackListWebsite", Quoted(entry), kTrue));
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
      if (i % 3 != 1 || i + 1 >= kEntries) expected.insert("host" + std::to_string(h) + "-" + std::to_string(i));
    }
  }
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
