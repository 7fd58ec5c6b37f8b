/*
 * Tests CHostSettings on an in-memory platform, where the switches come from "ChromeCfg" and
 * "ChromeMoniterCfg" in the BHO folder. The tests check that the switches are read only at
 * construction, and that a folder way owned by another user keeps the defaults. They also check
 * that unreadable values keep the defaults, that setters keep working in memory when writes fail,
 * and that the two black lists live in separate files. The fixture's File gives a reference into
 * the memory file map, so assigning to it sets a file's content.
 */
#include "policy/host_settings.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

constexpr char kBho[] = "/home/user/.local/share/Quorrel Network/Quorrel/BHO";

class HostSettingsTest : public testing::Test {
 protected:
  std::string& File(const std::string& name) {
    // The key is the full path under kBho, the same form the settings object reads, so content set
    // here is what it finds.
    return memory_.files.contents()[std::string(kBho) + "/" + name];
  }
  MemoryPlatform memory_;
};

TEST_F(HostSettingsTest, LoadsSwitchesAtConstruction) {
  // "0" switches the plugin off and "1" switches dynamic-link monitoring on, so both getters
  // differ from their defaults below.
  File("ChromeCfg") = "0";
  File("ChromeMoniterCfg") = "1";
  CHostSettings settings(memory_.platform);
  EXPECT_FALSE(settings.GetPluginEnabled());
  EXPECT_TRUE(settings.GetMoniterDynamicLinks());

  // The file now says on, but the getter still answers from the value held since construction.
  File("ChromeCfg") = "1";
  EXPECT_FALSE(settings.GetPluginEnabled()) << "read once, at construction";
}

// The switches are taken from the BHO folder only when no step of its way
// below the data folder belongs to another user.
TEST_F(HostSettingsTest, SettingsOfAFolderAnotherUserOwnsAreNotTaken) {
  const std::string data = "/home/user/.local/share";
  struct {
    const char* name;
    std::string others;  // what belongs to another user; empty for nothing
    bool taken;
  } const cases[] = {
      {"own_way", "", true},
      {"the_data_folder_itself", data, true},
      {"company_folder", data + "/Quorrel Network", false},
      {"product_folder", data + "/Quorrel Network/Quorrel", false},
      {"bho_folder", kBho, false},
      {"what_a_link_names", std::string(kBho) + "/.", false},
      {"the_switch_file", std::string(kBho) + "/ChromeCfg", true},
  };
  // A fresh MemoryPlatform per case keeps one case's foreign owners out of the next.
  for (const auto& c : cases) {
    MemoryPlatform memory;
    // "0" makes the outcome visible: a taken switch turns the plugin off, while a refused folder
    // leaves the default on.
    memory.files.contents()[std::string(kBho) + "/ChromeCfg"] = "0";
    // An empty `others` means no path is marked as another user's.
    if (!c.others.empty()) memory.folder_maker.others.insert(c.others);
    CHostSettings settings(memory.platform);
    // Worked case: "company_folder" is not taken, the default true stays, and !taken is true;
    // "the_switch_file" is taken, so "0" gives false.
    EXPECT_EQ(settings.GetPluginEnabled(), !c.taken) << c.name;
  }
}

TEST_F(HostSettingsTest, UnreadableSwitchesKeepTheirDefaults) {
  // Neither "2" nor "word" reads as 0 or 1, so both switches keep their defaults: plugin on,
  // dynamic links off.
  File("ChromeCfg") = "2";
  File("ChromeMoniterCfg") = "word";
  CHostSettings settings(memory_.platform);
  EXPECT_TRUE(settings.GetPluginEnabled());
  EXPECT_FALSE(settings.GetMoniterDynamicLinks());
}

TEST_F(HostSettingsTest, SwitchesPersistAndChangeEvenWhenUnwritable) {
  // The folder must exist for the first pair of setters to reach the files.
  memory_.files.AddFolder(kBho);
  {
    CHostSettings settings(memory_.platform);
    EXPECT_TRUE(settings.SetPluginEnabled(false));
    EXPECT_TRUE(settings.SetMoniterDynamicLinks(true));
  }
  // The first object is gone here, so these contents come from its setters alone.
  EXPECT_EQ(File("ChromeCfg"), "0");
  EXPECT_EQ(File("ChromeMoniterCfg"), "1");

  // The file still holds "0", so the new object starts with the plugin off.
  memory_.files.set_fail_writes(true);
  CHostSettings settings(memory_.platform);
  EXPECT_FALSE(settings.GetPluginEnabled());
  // The setter reports success and the getter follows it, while the file keeps "0".
  EXPECT_TRUE(settings.SetPluginEnabled(true));
  EXPECT_TRUE(settings.GetPluginEnabled());
  EXPECT_EQ(File("ChromeCfg"), "0");
}

TEST_F(HostSettingsTest, NoAppDataFolderMeansNoFiles) {
  memory_.folders.app_data = std::nullopt;
  // Even with a folder at the empty path, the list calls fail and no file appears.
  memory_.files.AddFolder("");
  CHostSettings settings(memory_.platform);
  EXPECT_FALSE(settings.AddBlackListPage("a"));
  std::vector<std::string> entries;
  EXPECT_FALSE(settings.GetBlackListPages(entries));
  EXPECT_TRUE(memory_.files.contents().empty());
}

TEST_F(HostSettingsTest, ListsAreSeparateFiles) {
  memory_.files.AddFolder(kBho);
  CHostSettings settings(memory_.platform);
  EXPECT_TRUE(settings.AddBlackListWebsite("site"));
  EXPECT_TRUE(settings.AddBlackListPage("page"));
  std::vector<std::string> entries;
  EXPECT_TRUE(settings.GetBlackListWebsites(entries));
  EXPECT_EQ(entries, std::vector<std::string>{"site"});
  EXPECT_TRUE(settings.RemoveBlackListPage("page"));
  // `entries` still held {"site"}, so an empty result shows that the getter replaces the vector's
  // content rather than adding to it.
  EXPECT_TRUE(settings.GetBlackListPages(entries));
  EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace zq
