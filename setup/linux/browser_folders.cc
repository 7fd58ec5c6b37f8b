/*
 * Answers, for one browser entry, where its manifests belong on Linux and whether it is installed,
 * using the SetupEnvironment and stat calls on the live file system. The location functions only
 * build paths. FindPresence combines three signs: a native executable on the PATH that does not
 * lead into a snap, an existing per-user folder (or Firefox's XDG profile when ~/.mozilla is
 * absent), and a Flatpak or Snap folder.
 */
#include "setup/linux/browser_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace zq {
namespace {

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// lstat does not follow links, so even a dangling link counts as existing.
bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

std::string UserBaseFolder(UserBase base, const SetupEnvironment& environment) {
  switch (base) {
    case UserBase::kChromeConfig:
      return environment.chrome_config_home;
    case UserBase::kXdgConfig:
      return environment.config_home;
    case UserBase::kHome:
      return environment.home;
  }
  // Reached only for a value outside the enum; the empty anchor then reads as no user location.
  return "";
}

// A program on $PATH, unless it only starts a sandboxed copy (Ubuntu's
// /usr/bin/chromium-browser and /snap/bin entries lead into /snap).
std::string FindProgram(const Browser& browser, const SetupEnvironment& environment) {
  // `programs` ends with a null entry. Each name is tried in every PATH folder before the next
  // name is tried.
  for (const char* const* name = browser.programs; *name != nullptr; ++name) {
    for (const std::string& folder : environment.path) {
      const std::string candidate = folder + "/" + *name;
      struct stat status;
      // The candidate must resolve to a regular file that this process may execute.
      if (stat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || access(candidate.c_str(), X_OK) != 0) {
        continue;
      }
      std::error_code error;
      const std::string real = std::filesystem::canonical(candidate, error).string();
      // A path that cannot be resolved is skipped too, as is one that resolves into /snap/ or to
      // the snap launcher itself.
      if (error || real.rfind("/snap/", 0) == 0 || real == "/usr/bin/snap") continue;
      return candidate;
    }
  }
  return "";
}

}  // namespace

ManifestLocation UserLocation(const Browser& browser, const SetupEnvironment& environment) {
  return {UserBaseFolder(browser.user_base, environment), browser.user_folder};
}

std::optional<ManifestLocation> SystemLocation(const Browser& browser, const SetupEnvironment& environment) {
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
    // For a user folder such as "a/b/NativeMessagingHosts", the Chromium family keeps "a/b" and
    // Firefox keeps "a". A folder without '/' is kept whole, because npos as the length takes the
    // rest of the string.
    const std::string own = browser.family == BrowserFamily::kChromium
                                ? relative.substr(0, relative.rfind('/'))
                                : relative.substr(0, relative.find('/'));
    if (IsFolder(user.anchor + "/" + own)) presence.config_folder = user.anchor + "/" + own;
    const std::string profile = HiddenProfileFolder(browser, environment);
    if (presence.config_folder.empty() && !profile.empty()) presence.config_folder = profile;
  }
  if (browser.flatpak_id != nullptr) {
    // A root is skipped when it is empty; when data_home is unset, only the system root is looked
    // at.
    for (const std::string& root : {environment.System("var/lib/flatpak/app"),
                                    environment.data_home.empty() ? "" : environment.data_home + "/flatpak/app"}) {
      if (!root.empty() && IsFolder(root + "/" + browser.flatpak_id)) {
        presence.sandbox = std::string("a Flatpak (") + browser.flatpak_id + ")";
      }
    }
  }
  // Snap folders are looked at only when no Flatpak was found.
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
  if (std::string(browser.name) != "firefox" || environment.home.empty()) return "";
  const std::string profile = environment.config_home + "/mozilla/firefox";
  // The profile is reported only when creating ~/.mozilla would hide it.
  return IsFolder(profile) && !Exists(environment.home + "/.mozilla") ? profile : "";
}

bool SnapUsesPortal(const Browser& browser) { return std::string(browser.name) == "firefox"; }

}  // namespace zq
