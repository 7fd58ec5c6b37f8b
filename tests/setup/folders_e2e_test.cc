// The folders on the way to a manifest as users have them: links of their
// own and of other users, folders an older version left writable by all or
// gave to another user, and a tight umask. Cases with another user need
// root (to give files away) and are skipped without it.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tests/setup/setup_tree.h"

namespace zq {
namespace {

constexpr uid_t kOtherUser = 65534;

std::vector<std::string> InstallArguments(std::vector<std::string> more) {
  std::vector<std::string> arguments = {"install", "--host", ZQ_HOST_PATH, "--chrome-extension", kChromeId};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

mode_t ModeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Gives `path` (not what a link names) and everything below it to the other
// user; false without the right to.
bool GiveAway(const std::string& path) {
  if (lchown(path.c_str(), kOtherUser, kOtherUser) != 0) return false;
  if (!std::filesystem::is_symlink(path) && std::filesystem::is_directory(path)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (lchown(entry.path().c_str(), kOtherUser, kOtherUser) != 0) return false;
    }
  }
  return true;
}

// Replaces the folder `path` with a link to a copy of it at `target`.
void MoveBehindLink(const std::string& path, const std::string& target) {
  MakeFolders(target.substr(0, target.rfind('/')));
  std::filesystem::rename(path, target);
  std::filesystem::create_directory_symlink(target, path);
}

// Chromium's per-user manifest, installed and then its way changed as a
// user's machine may have it; install, check and uninstall then either
// use the way or refuse it, writing and removing nothing.
TEST(ManifestFoldersTest, OwnWaysAreUsedAndOtherUsersWaysRefused) {
  struct {
    const char* name;
    // Changes the way after the first install; false when it needs root.
    std::function<bool(const SetupTree&)> arrange;
    bool trusted;
    const char* says;  // what install, check and uninstall say when refusing
  } const cases[] = {
      {"own_link",
       [](const SetupTree& tree) {
         MoveBehindLink(tree.config() + "/chromium", tree.tree().root() + "/disk/chromium");
         return true;
       },
       true, ""},
      {"own_link_to_the_manifest_folder",
       [](const SetupTree& tree) {
         MoveBehindLink(tree.config() + "/chromium/NativeMessagingHosts", tree.tree().root() + "/disk/hosts");
         return true;
       },
       true, ""},
      {"own_folders_everybody_writes",
       [](const SetupTree& tree) {
         chmod((tree.config() + "/chromium").c_str(), 0777);
         chmod((tree.config() + "/chromium/NativeMessagingHosts").c_str(), 0777);
         return true;
       },
       true, ""},
      {"link_of_another_user",
       [](const SetupTree& tree) {
         const std::string target = tree.tree().root() + "/theirs/chromium";
         MoveBehindLink(tree.config() + "/chromium", target);
         return GiveAway(target) && GiveAway(tree.config() + "/chromium");
       },
       false, "/.config/chromium is a link of user 65534, which is not followed"},
      {"own_link_to_a_folder_of_another_user",
       [](const SetupTree& tree) {
         const std::string target = tree.tree().root() + "/theirs/chromium";
         MoveBehindLink(tree.config() + "/chromium", target);
         return GiveAway(target);
       },
       false, "/.config/chromium leads to a folder of user 65534"},
      {"folder_of_another_user",
       [](const SetupTree& tree) { return GiveAway(tree.config() + "/chromium/NativeMessagingHosts"); }, false,
       "/.config/chromium/NativeMessagingHosts is a folder of user 65534"},
      {"manifest_of_another_user",
       [](const SetupTree& tree) {
         return GiveAway(tree.config() + "/chromium/NativeMessagingHosts/" + kManifestName);
       },
       false, "/.config/chromium/NativeMessagingHosts/com.quorrel.zq_ext_chrome.json is a file of user 65534"},
  };
  for (const auto& c : cases) {
    SetupTree tree;
    tree.AddProgram("chromium");
    const std::string manifest = tree.config() + "/chromium/NativeMessagingHosts/" + kManifestName;
    ASSERT_EQ(tree.Run(InstallArguments({"--browser", "chromium"})).status, 0) << c.name;
    if (!c.arrange(tree)) {
      ASSERT_NE(geteuid(), 0u) << c.name;
      std::cout << c.name << " skipped: giving a file to another user needs root\n";
      continue;
    }
    const std::optional<std::string> before_text = ReadFile(manifest);
    ASSERT_TRUE(before_text) << c.name;
    const std::vector<std::string> before = tree.Snapshot();

    // Install again with other IDs, so that it has something to write.
    const ToolRun install =
        tree.Run({"install", "--host", ZQ_HOST_PATH, "--chrome-extension", kOtherChromeId, "--browser", "chromium"});
    EXPECT_EQ(install.status, c.trusted ? 0 : 1) << c.name << ": " << install.errors;
    if (c.trusted) {
      for (const char* folder : {"/chromium", "/chromium/NativeMessagingHosts"}) {
        EXPECT_EQ(ModeOf(tree.config() + folder) & S_IWOTH, 0u) << c.name << ": " << folder << " narrowed";
      }
    }
    const ToolRun check = tree.Run({"check", "--browser", "chromium"});
    EXPECT_EQ(check.status, c.trusted ? 0 : 1) << c.name << ": " << check.output;
    const ToolRun uninstall = tree.Run({"uninstall", "--browser", "chromium"});
    EXPECT_EQ(uninstall.status, c.trusted ? 0 : 1) << c.name << ": " << uninstall.output << uninstall.errors;
    if (c.trusted) {
      EXPECT_FALSE(FileExists(manifest)) << c.name << ": removed through the way";
      continue;
    }
    for (const std::string& output : {install.errors, check.output, uninstall.errors}) {
      EXPECT_NE(output.find(tree.home() + c.says), std::string::npos) << c.name << ": " << output;
    }
    EXPECT_EQ(tree.Snapshot(), before) << c.name << ": nothing written or removed";
    EXPECT_EQ(ReadFile(manifest), before_text) << c.name;
  }
}

// A folder the user shares with a group of their own keeps it; other
// users lose the right to write where the manifest is.
TEST(ManifestFoldersTest, InstallNarrowsOnlyWhatOthersCouldChange) {
  struct {
    const char* name;
    mode_t before;
    mode_t after;
  } const cases[] = {
      {"everybody", 0777, 0775},
      {"others", 0757, 0755},
      {"own_group", 0775, 0775},
      {"sticky_and_wide", 01777, 01775},
      {"narrow_already", 0700, 0700},
  };
  for (const auto& c : cases) {
    SetupTree tree;
    const std::string folder = tree.config() + "/chromium/NativeMessagingHosts";
    MakeFolders(folder);
    chmod(folder.c_str(), c.before);
    ASSERT_EQ(tree.Run(InstallArguments({"--browser", "chromium"})).status, 0) << c.name;
    // The test's files belong to its own group.
    EXPECT_EQ(ModeOf(folder), c.after) << c.name;
  }
}

// Per-user installs under a tight umask: the folders made and the manifest
// are as readable as under any other (the browser runs as the same user,
// so 0700 would do, but machine-wide and per-user share one rule).
TEST(ManifestFoldersTest, PerUserInstallUnderATightUmask) {
  SetupTree tree;
  const mode_t previous = umask(077);
  const ToolRun install = tree.Run(InstallArguments({"--browser", "chromium", "--browser", "edge"}));
  umask(previous);
  ASSERT_EQ(install.status, 0) << install.errors;
  for (const char* folder : {"/chromium", "/chromium/NativeMessagingHosts", "/microsoft-edge",
                             "/microsoft-edge/NativeMessagingHosts"}) {
    EXPECT_EQ(ModeOf(tree.config() + folder), 0700u) << folder;
  }
  // Only the user's own browser reads these: the user's umask stands.
  EXPECT_EQ(ModeOf(tree.config() + "/chromium/NativeMessagingHosts/" + kManifestName), 0600u);
  EXPECT_EQ(tree.Run({"check", "--browser", "chromium"}).status, 0);
}

}  // namespace
}  // namespace zq
