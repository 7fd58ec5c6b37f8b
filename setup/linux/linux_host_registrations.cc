#include "setup/linux/linux_host_registrations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "setup/file_transaction.h"

namespace zq {
namespace {

constexpr char kRootHint[] = " (machine-wide locations need root)";

bool IsExecutableFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Where a link (or a chain of them) leads; empty when it cannot be resolved.
std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) == nullptr ? "" : std::string(real);
}

RegistrationPlace PlaceOf(const ManifestLocation& location, bool machine_wide) {
  return {location.File(), location.File(), location.Folder(), machine_wide, /*holds_manifest=*/true};
}

}  // namespace

bool LinuxHostRegistrations::IsHost(const std::string& path) { return IsExecutableFile(path); }

// Files written as root into another user's home would be theirs to use but
// not to change, and `sudo -E` keeps the caller's HOME: install refuses a
// home that is not the effective user's.
Status LinuxHostRegistrations::CheckUser(bool writing, std::string& note) {
  const std::string& home = environment_.home;
  if (home.empty()) {
    return Status::Failed("HOME is not an absolute path, so there is no user to set up (use --system for every user)");
  }
  if (!writing) return Status::Ok();
  struct stat status;
  if (stat(home.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return Status::Failed("the home folder " + home + " does not exist");
  }
  if (status.st_uid != geteuid()) {
    return Status::Failed("the home folder " + home + " belongs to user " + std::to_string(status.st_uid) +
                          ", not to this one (" + std::to_string(geteuid()) +
                          "): run the command as that user, without sudo, or use --system for every user");
  }
  if (geteuid() == 0 && !sudo_user_.empty() && sudo_user_ != "root") {
    note = "Note: running under sudo, so this sets up root's browsers in " + home + ", not " + sudo_user_ +
           "'s; run it without sudo for " + sudo_user_ + ", or with --system for every user.";
  }
  return Status::Ok();
}

// A program on $PATH, unless it only starts a sandboxed copy (Ubuntu's
// /usr/bin/chromium-browser and /snap/bin entries lead into /snap).
std::string LinuxHostRegistrations::FindProgram(const Browser& browser) const {
  for (const char* const* name = browser.programs; *name != nullptr; ++name) {
    for (const std::string& folder : environment_.path) {
      const std::string candidate = folder + "/" + *name;
      if (!IsExecutableFile(candidate)) continue;
      const std::string real = RealPath(candidate);
      if (real.empty() || real.rfind("/snap/", 0) == 0 || real == "/usr/bin/snap") continue;
      return candidate;
    }
  }
  return "";
}

BrowserPresence LinuxHostRegistrations::FindPresence(const Browser& browser) {
  FolderMaker& folders = platform_.folder_maker;
  BrowserPresence presence;
  presence.program = FindProgram(browser);
  const ManifestLocation user = UserLocation(browser, environment_);
  if (!user.anchor.empty()) {
    // The browser's own folder: the user folder without NativeMessagingHosts
    // (Chromium family) or its first part (~/.mozilla).
    const std::string& relative = user.folder;
    const std::string own = browser.family == BrowserFamily::kChromium ? relative.substr(0, relative.rfind('/'))
                                                                       : relative.substr(0, relative.find('/'));
    if (folders.IsFolder(user.anchor + "/" + own)) presence.config_folder = user.anchor + "/" + own;
    if (presence.config_folder.empty()) presence.config_folder = HiddenProfileFolder(browser);
  }
  if (browser.flatpak_id != nullptr) {
    for (const std::string& root : {environment_.System("var/lib/flatpak/app"),
                                    environment_.data_home.empty() ? "" : environment_.data_home + "/flatpak/app"}) {
      if (!root.empty() && folders.IsFolder(root + "/" + browser.flatpak_id)) {
        presence.sandbox = std::string("a Flatpak (") + browser.flatpak_id + ")";
      }
    }
  }
  if (presence.sandbox.empty() && browser.snap_name != nullptr) {
    for (const char* root : {"snap", "var/lib/snapd/snap"}) {
      if (folders.IsFolder(environment_.System(root) + "/" + browser.snap_name)) {
        presence.sandbox = std::string("a Snap (") + browser.snap_name + ")";
      }
    }
  }
  return presence;
}

// Firefox reads its user manifests from ~/.mozilla only, but the mere
// existence of ~/.mozilla makes Firefox use a profile there instead of its
// XDG one.
std::string LinuxHostRegistrations::HiddenProfileFolder(const Browser& browser) {
  if (std::string(browser.name) != "firefox" || environment_.home.empty()) return "";
  const std::string profile = environment_.config_home + "/mozilla/firefox";
  const bool mozilla = platform_.files.Kind(environment_.home + "/.mozilla") != EntryKind::kNone;
  return platform_.folder_maker.IsFolder(profile) && !mozilla ? profile : "";
}

std::string LinuxHostRegistrations::WouldHideProfile(const Browser& browser) {
  const std::string profile = HiddenProfileFolder(browser);
  if (profile.empty()) return "";
  return "keeps its profile in " + profile + ", and creating " + environment_.home +
         "/.mozilla (the only place where it reads a user's manifest) would make it start with a new, empty profile "
         "there";
}

std::optional<RegistrationPlace> LinuxHostRegistrations::WrittenPlace(const Browser& browser, bool system) {
  if (!system) return PlaceOf(UserLocation(browser, environment_), false);
  const std::optional<ManifestLocation> location = SystemLocation(browser, environment_);
  if (!location) return std::nullopt;
  return PlaceOf(*location, true);
}

std::vector<RegistrationPlace> LinuxHostRegistrations::LookupPlaces(const Browser& browser) {
  std::vector<RegistrationPlace> places;
  const ManifestLocation user = UserLocation(browser, environment_);
  if (!user.anchor.empty()) places.push_back(PlaceOf(user, false));
  if (const std::optional<ManifestLocation> system = SystemLocation(browser, environment_)) {
    places.push_back(PlaceOf(*system, true));
  }
  return places;
}

LookupRule LinuxHostRegistrations::RuleOf(const Browser& browser) const {
  return browser.family == BrowserFamily::kChromium ? LookupRule::kFirstFileOnly : LookupRule::kFallsBack;
}

HostFile LinuxHostRegistrations::FindHost(const std::string&, const std::string& path) {
  if (path.front() != '/') return {false, path, "its host path \"" + path + "\" is not absolute"};
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return {false, path, "its host " + path + " does not exist"};
  if (!S_ISREG(status.st_mode) || access(path.c_str(), X_OK) != 0) {
    return {false, path, "its host " + path + " is not an executable file"};
  }
  return {true, path, "its host " + path + " is an absolute path to an executable"};
}

RegistrationEntry LinuxHostRegistrations::Read(const RegistrationPlace& place) {
  RegistrationEntry entry;
  entry.exists = platform_.files.Kind(place.name) != EntryKind::kNone;
  if (entry.exists) entry.manifest = place.name;
  return entry;
}

std::optional<ManifestLocation> LinuxHostRegistrations::LocationOf(const RegistrationPlace& place) const {
  for (const Browser& browser : AllBrowsers()) {
    const ManifestLocation user = UserLocation(browser, environment_);
    if (user.File() == place.name) return user;
    const std::optional<ManifestLocation> system = SystemLocation(browser, environment_);
    if (system && system->File() == place.name) return system;
  }
  return std::nullopt;
}

Status LinuxHostRegistrations::Write(const std::vector<RegistrationWrite>& writes) {
  FileTransaction transaction(platform_.files, platform_.folder_maker, kRootHint);
  for (const RegistrationWrite& write : writes) {
    const std::optional<ManifestLocation> location = LocationOf(write.place);
    if (!location || !write.text) continue;
    // A root umask such as 077 would hide machine-wide manifests from the
    // users' browsers.
    const Readers readers = write.place.machine_wide ? Readers::kEveryone : Readers::kDefault;
    Status status = transaction.MakeFolders(location->anchor, location->folder, readers);
    if (status.ok()) status = transaction.Write(write.manifest, *write.text, readers);
    if (!status.ok()) {
      transaction.RollBack();
      return status;
    }
  }
  return Status::Ok();
}

Status LinuxHostRegistrations::Remove(const RegistrationPlace& place) {
  if (Status status = platform_.files.RemoveFile(place.name); !status.ok()) {
    const bool denied = !platform_.folder_maker.CanWriteIn(place.area);
    return Status::Failed("cannot remove " + place.name + ": " + status.message() + (denied ? kRootHint : ""));
  }
  const std::optional<ManifestLocation> location = LocationOf(place);
  if (!location) return Status::Ok();
  // Each folder below the anchor that this leaves empty goes, deepest first.
  for (std::string relative = location->folder; !relative.empty();) {
    if (!platform_.folder_maker.RemoveEmptyFolder(location->anchor + "/" + relative).ok()) break;
    const size_t slash = relative.rfind('/');
    relative = slash == std::string::npos ? "" : relative.substr(0, slash);
  }
  return Status::Ok();
}

}  // namespace zq
