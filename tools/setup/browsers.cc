/*
 * Describes each supported browser in a fixed table and answers questions about it from a
 * SetupEnvironment: where its per-user and machine-wide native-messaging manifest folders lie, and
 * whether it looks installed. Lookups go by the table's short name. FindPresence combines a search
 * of the PATH, a check for the browser's own configuration folder, and checks for Flatpak or Snap
 * install folders. All checks only stat paths and read no files. An empty string means not found.
 */
#include "tools/setup/browsers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace zq {
namespace {

using Family = BrowserFamily;

// Chromium-family browsers read the machine-wide folder compiled into them:
// Google-branded builds and Brave read Chrome's, other unbranded builds
// (Chromium, Vivaldi) read Chromium's. Opera's is not known. Gecko builds
// read one folder below their own system directory; on Debian that is
// /usr/lib, never /usr/lib64.
const std::vector<Browser> kBrowsers = {
    {"chrome", "Google Chrome", Family::kChromium, UserBase::kChromeConfig, "google-chrome/NativeMessagingHosts",
     "etc/opt", "chrome/native-messaging-hosts", {"google-chrome", "google-chrome-stable", nullptr},
     "com.google.Chrome", nullptr},
    {"chrome-beta", "Google Chrome Beta", Family::kChromium, UserBase::kChromeConfig,
     "google-chrome-beta/NativeMessagingHosts", "etc/opt", "chrome/native-messaging-hosts",
     {"google-chrome-beta", nullptr}, nullptr, nullptr},
    {"chrome-unstable", "Google Chrome Dev", Family::kChromium, UserBase::kChromeConfig,
     "google-chrome-unstable/NativeMessagingHosts", "etc/opt", "chrome/native-messaging-hosts",
     {"google-chrome-unstable", nullptr}, "com.google.ChromeDev", nullptr},
    {"chromium", "Chromium", Family::kChromium, UserBase::kChromeConfig, "chromium/NativeMessagingHosts", "etc",
     "chromium/native-messaging-hosts", {"chromium", "chromium-browser", nullptr}, "org.chromium.Chromium",
     "chromium"},
    // Brave builds its user folder from the XDG folder alone and reads
    // Chrome's machine-wide folder, not one of its own.
    {"brave", "Brave", Family::kChromium, UserBase::kXdgConfig, "BraveSoftware/Brave-Browser/NativeMessagingHosts",
     "etc/opt", "chrome/native-messaging-hosts", {"brave-browser", "brave-browser-stable", "brave", nullptr},
     "com.brave.Browser", "brave"},
    {"edge", "Microsoft Edge", Family::kChromium, UserBase::kChromeConfig, "microsoft-edge/NativeMessagingHosts",
     "etc/opt", "edge/native-messaging-hosts", {"microsoft-edge", "microsoft-edge-stable", nullptr},
     "com.microsoft.Edge", nullptr},
    {"vivaldi", "Vivaldi", Family::kChromium, UserBase::kChromeConfig, "vivaldi/NativeMessagingHosts", "etc",
     "chromium/native-messaging-hosts", {"vivaldi", "vivaldi-stable", nullptr}, "com.vivaldi.Vivaldi", "vivaldi"},
    {"opera", "Opera", Family::kChromium, UserBase::kChromeConfig, "opera/NativeMessagingHosts", nullptr, nullptr,
     {"opera", nullptr}, "com.opera.Opera", "opera"},
    {"firefox", "Firefox", Family::kGecko, UserBase::kHome, ".mozilla/native-messaging-hosts", "usr/lib",
     "mozilla/native-messaging-hosts", {"firefox", "firefox-esr", nullptr}, "org.mozilla.firefox", "firefox"},
    {"librewolf", "LibreWolf", Family::kGecko, UserBase::kHome, ".librewolf/native-messaging-hosts", "usr/lib",
     "librewolf/native-messaging-hosts", {"librewolf", nullptr}, "io.gitlab.librewolf-community", nullptr},
    {"waterfox", "Waterfox", Family::kGecko, UserBase::kHome, ".waterfox/native-messaging-hosts", "usr/lib",
     "waterfox/native-messaging-hosts", {"waterfox", nullptr}, "net.waterfox.waterfox", nullptr},
};

// Uses stat, which follows symbolic links, so a link to a folder counts; any failure, including a
// missing path, gives false.
bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Uses lstat, so a dangling symbolic link still exists here, and a broken ~/.mozilla link still
// blocks the fallback in HiddenProfileFolder.
bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// An empty environment folder gives an empty anchor in UserLocation, which FindPresence treats as
// no user folder at all.
std::string UserBaseFolder(UserBase base, const SetupEnvironment& environment) {
  switch (base) {
    case UserBase::kChromeConfig:
      return environment.chrome_config_home;
    case UserBase::kXdgConfig:
      return environment.config_home;
    case UserBase::kHome:
      return environment.home;
  }
  // Reached only for a value outside the enum; it keeps every path returning.
  return "";
}

// A program on $PATH, unless it only starts a sandboxed copy (Ubuntu's
// /usr/bin/chromium-browser and /snap/bin entries lead into /snap).
std::string FindProgram(const Browser& browser, const SetupEnvironment& environment) {
  // Names are tried in table order, and each name in every PATH folder in order. So the first name
  // found anywhere beats a later name that sits earlier on PATH. The list ends at its null entry.
  for (const char* const* name = browser.programs; *name != nullptr; ++name) {
    for (const std::string& folder : environment.path) {
      const std::string candidate = folder + "/" + *name;
      struct stat status;
      // Needs a regular file, after links, that this process may execute; folders and
      // non-executable files are skipped.
      if (stat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || access(candidate.c_str(), X_OK) != 0) {
        continue;
      }
      std::error_code error;
      const std::string real = std::filesystem::canonical(candidate, error).string();
      // rfind at position 0 is a prefix test: a candidate resolving to /usr/bin/snap or under
      // /snap/ is skipped, as is one canonical cannot resolve, and the search goes on.
      if (error || real.rfind("/snap/", 0) == 0 || real == "/usr/bin/snap") continue;
      // Returns the path as found on PATH, not the resolved one.
      return candidate;
    }
  }
  return "";
}

}  // namespace

// The table lives as long as the program, so returned references and pointers stay valid.
const std::vector<Browser>& AllBrowsers() { return kBrowsers; }

// Exact, case-sensitive match on the short name, such as "chrome-beta".
const Browser* FindBrowser(const std::string& name) {
  for (const Browser& browser : kBrowsers) {
    if (name == browser.name) return &browser;
  }
  return nullptr;
}

std::string BrowserNames() {
  std::string names;
  // Joins in table order, giving "chrome, chrome-beta, ..."; the first name gets no separator
  // because names is still empty.
  for (const Browser& browser : kBrowsers) names += (names.empty() ? "" : ", ") + std::string(browser.name);
  return names;
}

ManifestLocation UserLocation(const Browser& browser, const SetupEnvironment& environment) {
  return {UserBaseFolder(browser.user_base, environment), browser.user_folder};
}

std::optional<ManifestLocation> SystemLocation(const Browser& browser, const SetupEnvironment& environment) {
  // Entries without a machine-wide anchor, such as opera, have no system location.
  if (browser.system_anchor == nullptr) return std::nullopt;
  return ManifestLocation{environment.System(browser.system_anchor), browser.system_folder};
}

BrowserPresence FindPresence(const Browser& browser, const SetupEnvironment& environment) {
  BrowserPresence presence;
  presence.program = FindProgram(browser, environment);
  const ManifestLocation user = UserLocation(browser, environment);
  if (!user.anchor.empty()) {
    // The browser's own folder: the user folder without NativeMessagingHosts
    // (Chromium family) or its first part (~/.mozilla).
    const std::string relative = user.folder;
    // "google-chrome/NativeMessagingHosts" gives "google-chrome", and
    // "BraveSoftware/Brave-Browser/NativeMessagingHosts" gives "BraveSoftware/Brave-Browser".
    // ".mozilla/native-messaging-hosts" gives ".mozilla". With no '/', npos keeps the whole
    // string.
    const std::string own = browser.family == BrowserFamily::kChromium
                                ? relative.substr(0, relative.rfind('/'))
                                : relative.substr(0, relative.find('/'));
    if (IsFolder(user.anchor + "/" + own)) presence.config_folder = user.anchor + "/" + own;
    const std::string profile = HiddenProfileFolder(browser, environment);
    // The hidden profile counts only when the browser's own folder is missing.
    if (presence.config_folder.empty() && !profile.empty()) presence.config_folder = profile;
  }
  if (browser.flatpak_id != nullptr) {
    // An empty data_home gives an empty root that is skipped, rather than checking "/flatpak/app".
    // When both roots hold the app, the same text is written twice.
    for (const std::string& root : {environment.System("var/lib/flatpak/app"),
                                    environment.data_home.empty() ? "" : environment.data_home + "/flatpak/app"}) {
      if (!root.empty() && IsFolder(root + "/" + browser.flatpak_id)) {
        presence.sandbox = std::string("a Flatpak (") + browser.flatpak_id + ")";
      }
    }
  }
  // Snap is checked only when no Flatpak was found, so a Flatpak wins.
  if (presence.sandbox.empty() && browser.snap_name != nullptr) {
    for (const char* root : {"snap", "var/lib/snapd/snap"}) {
      if (IsFolder(environment.System(root) + "/" + browser.snap_name)) {
        presence.sandbox = std::string("a Snap (") + browser.snap_name + ")";
      }
    }
  }
  return presence;
}

std::string HiddenProfileFolder(const Browser& browser, const SetupEnvironment& environment) {
  // Only firefox has this fallback; an empty home gives no answer.
  if (std::string(browser.name) != "firefox" || environment.home.empty()) return "";
  const std::string profile = environment.config_home + "/mozilla/firefox";
  // With home "/home/a" and config_home "/home/a/.config", this gives
  // "/home/a/.config/mozilla/firefox" when that folder exists and nothing at /home/a/.mozilla
  // does.
  return IsFolder(profile) && !Exists(environment.home + "/.mozilla") ? profile : "";
}

// True only for the entry named "firefox".
bool SnapUsesPortal(const Browser& browser) { return std::string(browser.name) == "firefox"; }

}  // namespace zq
