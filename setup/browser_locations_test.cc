/*
 * Checks every browser's per-user and machine-wide manifest folders and Windows registry vendors
 * against spelled-out paths. It also checks how user folders follow HOME, XDG_CONFIG_HOME and
 * CHROME_CONFIG_HOME, how From normalises the variables, and which browsers reach hosts from a
 * snap through the portal. EnvironmentOf builds a SetupEnvironment from a map, so each case
 * controls exactly which variables exist.
 */
#include "setup/browser_locations.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zq {
namespace {

SetupEnvironment EnvironmentOf(const std::map<std::string, std::string>& variables) {
  // A name missing from the map reads as "", which From treats the same as an unset variable.
  return SetupEnvironment::From([&variables](const char* name) {
    const auto found = variables.find(name);
    return found == variables.end() ? std::string() : found->second;
  });
}

// Where each browser reads its manifest, spelled out, per user (HOME
// /home/u, no XDG variables) and machine-wide (prefix /sys), and which
// registry keys it writes and reads on Windows.
TEST(BrowserLocationsTest, EachBrowserReadsWhereItsBuildLooks) {
  // One row per browser: expected per-user folder, machine-wide folder, written registry vendor
  // and the vendors read, in order.
  struct {
    const char* browser;
    const char* user;
    const char* system;  // "" when there is none
    const char* vendor;
    std::vector<std::string> lookup;
  } const cases[] = {
      {"chrome", "/home/u/.config/google-chrome/NativeMessagingHosts", "/sys/etc/opt/chrome/native-messaging-hosts",
       "Google\\Chrome", {"Google\\Chrome"}},
      {"chrome-beta", "/home/u/.config/google-chrome-beta/NativeMessagingHosts",
       "/sys/etc/opt/chrome/native-messaging-hosts", "Google\\Chrome", {"Google\\Chrome"}},
      {"chrome-unstable", "/home/u/.config/google-chrome-unstable/NativeMessagingHosts",
       "/sys/etc/opt/chrome/native-messaging-hosts", "Google\\Chrome", {"Google\\Chrome"}},
      {"chromium", "/home/u/.config/chromium/NativeMessagingHosts", "/sys/etc/chromium/native-messaging-hosts",
       "Chromium", {"Chromium", "Google\\Chrome"}},
      {"brave", "/home/u/.config/BraveSoftware/Brave-Browser/NativeMessagingHosts",
       "/sys/etc/opt/chrome/native-messaging-hosts", "Google\\Chrome", {"Chromium", "Google\\Chrome"}},
      {"edge", "/home/u/.config/microsoft-edge/NativeMessagingHosts", "/sys/etc/opt/edge/native-messaging-hosts",
       "Microsoft\\Edge", {"Microsoft\\Edge", "Chromium", "Google\\Chrome"}},
      {"vivaldi", "/home/u/.config/vivaldi/NativeMessagingHosts", "/sys/etc/chromium/native-messaging-hosts",
       "Google\\Chrome", {"Chromium", "Google\\Chrome"}},
      {"opera", "/home/u/.config/opera/NativeMessagingHosts", "", "Google\\Chrome", {"Google\\Chrome"}},
      {"firefox", "/home/u/.mozilla/native-messaging-hosts", "/sys/usr/lib/mozilla/native-messaging-hosts", "Mozilla",
       {"Mozilla"}},
      {"librewolf", "/home/u/.librewolf/native-messaging-hosts", "/sys/usr/lib/librewolf/native-messaging-hosts",
       "Mozilla", {"Mozilla"}},
      {"waterfox", "/home/u/.waterfox/native-messaging-hosts", "/sys/usr/lib/waterfox/native-messaging-hosts",
       "Mozilla", {"Mozilla"}},
  };
  // Trailing slashes on HOME and QUORREL_SYSROOT check that From trims them; otherwise the
  // expected paths would hold "//".
  const SetupEnvironment environment = EnvironmentOf({{"HOME", "/home/u/"}, {"QUORREL_SYSROOT", "/sys/"}});
  // Counting rows against the table makes a newly added browser fail here until it gets a row.
  ASSERT_EQ(AllBrowsers().size(), std::size(cases)) << "a row for every browser";
  for (const auto& c : cases) {
    const Browser* browser = FindBrowser(c.browser);
    ASSERT_NE(browser, nullptr) << c.browser;
    const ManifestLocation user = UserLocation(*browser, environment);
    EXPECT_EQ(user.Folder(), c.user) << c.browser;
    // File() is Folder() plus "/", kHostName and ".json".
    EXPECT_EQ(user.File(), std::string(c.user) + "/com.quorrel.zq_ext_chrome.json") << c.browser;
    const std::optional<ManifestLocation> system = SystemLocation(*browser, environment);
    // A nullopt SystemLocation is compared as "", matching the rows with no machine-wide folder.
    EXPECT_EQ(system ? system->Folder() : "", c.system) << c.browser;
    EXPECT_EQ(browser->registry_vendor, std::string(c.vendor)) << c.browser;
    std::vector<std::string> lookup;
    // registry_lookup is null-terminated, so the walk stops at the first null entry.
    for (const char* const* vendor = browser->registry_lookup; *vendor != nullptr; ++vendor) lookup.push_back(*vendor);
    EXPECT_EQ(lookup, c.lookup) << c.browser;
  }
  EXPECT_EQ(FindBrowser("mosaic"), nullptr);
  EXPECT_EQ(BrowserNames(), "chrome, chrome-beta, chrome-unstable, chromium, brave, edge, vivaldi, opera, firefox, "
                            "librewolf, waterfox");
}

// The cases show that Brave ignores CHROME_CONFIG_HOME, that a relative XDG_CONFIG_HOME falls back
// to $HOME/.config, that an absolute XDG_CONFIG_HOME works without HOME, and that Firefox's folder
// hangs from HOME alone.
TEST(BrowserLocationsTest, UserFoldersFollowTheEnvironment) {
  struct {
    const char* name;
    std::map<std::string, std::string> variables;
    const char* browser;
    const char* user;  // "" when there is no user place
  } const cases[] = {
      {"chrome_config_home", {{"HOME", "/h"}, {"CHROME_CONFIG_HOME", "/c"}}, "chrome", "/c/google-chrome/NativeMessagingHosts"},
      {"brave_ignores_chrome_config_home", {{"HOME", "/h"}, {"CHROME_CONFIG_HOME", "/c"}}, "brave",
       "/h/.config/BraveSoftware/Brave-Browser/NativeMessagingHosts"},
      {"xdg_config_home", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/x/"}}, "chromium", "/x/chromium/NativeMessagingHosts"},
      {"relative_xdg_config_home", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "x"}}, "edge",
       "/h/.config/microsoft-edge/NativeMessagingHosts"},
      {"firefox_ignores_xdg", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/x"}}, "firefox", "/h/.mozilla/native-messaging-hosts"},
      {"xdg_without_home", {{"XDG_CONFIG_HOME", "/x"}}, "vivaldi", "/x/vivaldi/NativeMessagingHosts"},
      {"relative_home", {{"HOME", "h"}}, "firefox", ""},
      {"no_home", {}, "chrome", ""},
  };
  for (const auto& c : cases) {
    const ManifestLocation user = UserLocation(*FindBrowser(c.browser), EnvironmentOf(c.variables));
    // An empty anchor is compared as "", since Folder() would otherwise yield "/" plus the folder.
    EXPECT_EQ(user.anchor.empty() ? "" : user.Folder(), c.user) << c.name;
  }
}

TEST(BrowserLocationsTest, ReadsTheEnvironmentOnce) {
  // "/h//" becomes "/h", the relative XDG_DATA_HOME falls back to "/h/.local/share", "/root///"
  // becomes "/root", and PATH loses its empty entry and "bin".
  const SetupEnvironment environment = EnvironmentOf({{"HOME", "/h//"},
                                                      {"XDG_DATA_HOME", "relative"},
                                                      {"QUORREL_SYSROOT", "/root///"},
                                                      {"PATH", "/usr/bin::bin:/opt/x/:/usr/local/bin"}});
  EXPECT_EQ(environment.home, "/h");
  EXPECT_EQ(environment.config_home, "/h/.config");
  EXPECT_EQ(environment.chrome_config_home, "/h/.config");
  EXPECT_EQ(environment.data_home, "/h/.local/share");
  EXPECT_EQ(environment.sysroot, "/root");
  EXPECT_EQ(environment.System("etc/opt"), "/root/etc/opt");
  EXPECT_EQ(environment.path, (std::vector<std::string>{"/usr/bin", "/opt/x", "/usr/local/bin"}));
  // Without QUORREL_SYSROOT the prefix is "", so System("etc") is "/etc".
  EXPECT_EQ(EnvironmentOf({}).System("etc"), "/etc");
}

TEST(BrowserLocationsTest, OnlyFirefoxReachesHostsFromItsSnapThroughThePortal) {
  for (const Browser& browser : AllBrowsers()) {
    // Only the browser named "firefox" may report that its snap reaches hosts through the portal.
    EXPECT_EQ(SnapUsesPortal(browser), std::string(browser.name) == "firefox") << browser.name;
  }
}

}  // namespace
}  // namespace zq
