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

// The anchor, each folder below it down to the manifest's, and the manifest.
std::vector<std::string> WayTo(const ManifestLocation& location) {
  std::vector<std::string> way = {location.anchor};
  for (size_t slash = location.folder.find('/'); slash != std::string::npos;
       slash = location.folder.find('/', slash + 1)) {
    way.push_back(location.anchor + "/" + location.folder.substr(0, slash));
  }
  way.push_back(location.Folder());
  way.push_back(location.File());
  return way;
}

// A folder of this user that others may write in, left by an older version
// or a wide umask, is made writable by this user alone: another user could
// otherwise swap the manifest. A group of this user's own may keep writing.
void NarrowOwnFolder(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) return;
  const mode_t wide = S_IWOTH | (status.st_gid != getegid() ? S_IWGRP : 0);
  if ((status.st_mode & wide) != 0) chmod(path.c_str(), status.st_mode & 07777 & ~wide);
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

// A program on $PATH, unless it only starts a sandboxed copy: the entries of
// /snap/bin are links to /usr/bin/snap or lead into /snap. Both are resolved
// too, below the prefix, as /snap may itself be a link (to
// /var/lib/snapd/snap).
std::string LinuxHostRegistrations::FindProgram(const Browser& browser) const {
  const std::string snap_tree = RealPath(environment_.System("snap"));
  const std::string snap_program = RealPath(environment_.System("usr/bin/snap"));
  for (const char* const* name = browser.programs; *name != nullptr; ++name) {
    for (const std::string& folder : environment_.path) {
      const std::string candidate = folder + "/" + *name;
      if (!IsExecutableFile(candidate)) continue;
      const std::string real = RealPath(candidate);
      if (real.empty() || (!snap_tree.empty() && real.rfind(snap_tree + "/", 0) == 0) ||
          (!snap_program.empty() && real == snap_program)) {
        continue;
      }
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
    if (own != relative && HoldsMoreThan(user.anchor + "/" + own, relative.substr(own.size() + 1))) {
      presence.config_folder = user.anchor + "/" + own;
    }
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

// A folder that holds nothing but the manifest folder (or its first part)
// was made by install, not by the browser, and is no sign of it: a browser
// that now runs only in a sandbox leaves its old one behind.
bool LinuxHostRegistrations::HoldsMoreThan(const std::string& folder, const std::string& manifest_folder) {
  if (!platform_.folder_maker.IsFolder(folder)) return false;
  const std::string first = manifest_folder.substr(0, manifest_folder.find('/'));
  std::vector<FolderEntry> entries;
  if (!platform_.files.ListFolder(folder, entries).ok()) return true;
  for (const FolderEntry& entry : entries) {
    if (entry.name != first) return true;
  }
  return false;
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

// Links of this user or root are followed, as the browser follows them;
// one of another user, or a folder or file of theirs on the way, could lead
// the browser to a host of their choosing.
Status LinuxHostRegistrations::TrustPlace(const RegistrationPlace& place) {
  const std::optional<ManifestLocation> location = LocationOf(place);
  if (!location) return Status::Ok();
  const uid_t user = geteuid();
  struct stat home;
  const uid_t home_owner =
      !place.machine_wide && stat(environment_.home.c_str(), &home) == 0 ? home.st_uid : user;
  auto trusted = [&](uid_t uid) { return uid == user || uid == 0 || uid == home_owner; };
  for (const std::string& path : WayTo(*location)) {
    struct stat entry;
    if (lstat(path.c_str(), &entry) != 0) break;  // nothing further down
    const bool link = S_ISLNK(entry.st_mode);
    if (link && !trusted(entry.st_uid)) {
      return Status::Failed(path + " is a link of user " + std::to_string(entry.st_uid) + ", which is not followed");
    }
    struct stat target;
    if (stat(path.c_str(), &target) != 0) break;
    if (!trusted(target.st_uid)) {
      return Status::Failed(path + (link ? " leads to a " : " is a ") +
                            (S_ISDIR(target.st_mode) ? "folder" : "file") + " of user " +
                            std::to_string(target.st_uid));
    }
  }
  return Status::Ok();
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
  // Nothing that others could change stays on the way to what was written.
  for (const RegistrationWrite& write : writes) {
    const std::optional<ManifestLocation> location = LocationOf(write.place);
    if (!location || !write.text) continue;
    const std::vector<std::string> way = WayTo(*location);
    for (size_t i = 0; i + 1 < way.size(); ++i) NarrowOwnFolder(way[i]);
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
