// Registrations in memory, for unit tests of the commands: a registry-like
// table of entries, one per browser vendor and scope ("user\Mozilla",
// "machine\Mozilla"), each naming a manifest in MemoryFiles, as on Windows.
// Browsers are found when listed in `installed`, sandboxed ones when in
// `sandboxed`; places in `distrusted` are not trusted; writes of the entries in
// `refused` fail. Not thread-safe.
#ifndef ZQ_SETUP_MEMORY_MEMORY_HOST_REGISTRATIONS_H_
#define ZQ_SETUP_MEMORY_MEMORY_HOST_REGISTRATIONS_H_

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/memory/memory_platform.h"
#include "setup/file_transaction.h"
#include "setup/host_registrations.h"

namespace zq {

// Stands in for the registry-backed registrations with plain maps and sets that a test fills in
// directly. Places are named "user\" or "machine\" plus a vendor, and each place maps to a
// manifest path. Manifest files are written to and removed from the shared MemoryFiles.
class MemoryHostRegistrations : public HostRegistrations {
 public:
  // Only references are kept, so `files` and `folder_maker` must outlive this object.
  MemoryHostRegistrations(MemoryFiles& files, MemoryFolderMaker& folder_maker)
      : files_(files), folder_maker_(folder_maker) {}

  PathStyle path_style() const override { return PathStyle::kPosix; }
  std::string DefaultHost(const std::string& folder) const override { return folder + "/zq_ext_chrome"; }
  std::string DefaultsFile(const std::string& folder) const override { return folder + "/" + kDefaultsFileName; }
  std::string PreferredPath(const std::string& path) const override { return path; }
  bool SamePath(const std::string& a, const std::string& b) const override { return a == b; }
  // Only a plain file counts as a host; a folder at `path` does not.
  bool IsHost(const std::string& path) override { return files_.Kind(path) == EntryKind::kFile; }
  const char* HostKind() const override { return ""; }
  bool FindsBrowsers() const override { return true; }

  Status CheckUser(bool, std::string&) override { return Status::Ok(); }
  // The program path is made up from the name alone. For example, with "firefox" in `installed`
  // the program is "/usr/bin/firefox". The sandbox text is copied from `sandboxed` as it stands,
  // and a browser in neither set gets an empty presence.
  BrowserPresence FindPresence(const Browser& browser) override {
    BrowserPresence presence;
    if (installed.count(browser.name)) presence.program = std::string("/usr/bin/") + browser.name;
    if (const auto found = sandboxed.find(browser.name); found != sandboxed.end()) presence.sandbox = found->second;
    return presence;
  }
  std::string WouldHideProfile(const Browser&) override { return ""; }

  // Install writes to exactly one place per scope: the browser's registry_vendor under "user\" or
  // "machine\".
  std::optional<RegistrationPlace> WrittenPlace(const Browser& browser, bool system) override {
    return PlaceOf(system, browser.registry_vendor);
  }
  // Gives every user place, then every machine place, each in registry_lookup order. For example,
  // a lookup list of {"A", "B", nullptr} gives "user\A", "user\B", "machine\A", "machine\B". The
  // list must end with nullptr.
  std::vector<RegistrationPlace> LookupPlaces(const Browser& browser) override {
    std::vector<RegistrationPlace> places;
    for (const bool system : {false, true}) {
      for (const char* const* vendor = browser.registry_lookup; *vendor != nullptr; ++vendor) {
        places.push_back(PlaceOf(system, *vendor));
      }
    }
    return places;
  }
  LookupRule RuleOf(const Browser&) const override { return LookupRule::kFirstValueWins; }
  // The place is ignored; the manifest sits in the host's folder. Any family other than Chromium
  // gets the ".firefox" name.
  std::string ManifestFor(const RegistrationPlace&, const std::string& host, BrowserFamily family) const override {
    return FolderOfPath(host) + "/" + kHostName + (family == BrowserFamily::kChromium ? ".chromium" : ".firefox") +
           ".json";
  }
  // The first argument is ignored, and the host is taken to be at `path` as given. It exists only
  // when it is a plain file.
  HostFile FindHost(const std::string&, const std::string& path) override {
    if (files_.Kind(path) != EntryKind::kFile) return {false, path, "its host " + path + " does not exist"};
    return {true, path, "its host " + path + " exists"};
  }
  std::vector<std::string> ExtraArguments(BrowserFamily) const override { return {}; }

  // A place is refused only when its id is in `distrusted`, and the refusal carries the text
  // stored there.
  Status TrustPlace(const RegistrationPlace& place) override {
    const auto found = distrusted.find(place.id);
    return found == distrusted.end() ? Status::Ok() : Status::Failed(found->second);
  }
  // When the place has no entry, `manifest` keeps its default value and only `exists` is false.
  RegistrationEntry Read(const RegistrationPlace& place) override {
    RegistrationEntry entry;
    const auto found = entries.find(place.id);
    entry.exists = found != entries.end();
    if (entry.exists) entry.manifest = found->second;
    return entry;
  }
  // All or nothing: each manifest text goes through one FileTransaction, and a write without text
  // only records the entry. On the first failed file write or refused place, the files written so
  // far are rolled back and `entries` is reset to its state on entry.
  Status Write(const std::vector<RegistrationWrite>& writes) override {
    FileTransaction transaction(files_, folder_maker_, "");
    // The copy is needed because the loop changes `entries` before a later write can fail.
    const std::map<std::string, std::string> before = entries;
    for (const RegistrationWrite& write : writes) {
      Status status = write.text ? transaction.Write(write.manifest, *write.text) : Status::Ok();
      // The refusal is checked after the manifest file was written, so the rollback below removes
      // that file too.
      if (status.ok() && refused.count(write.place.id)) status = Status::Failed("cannot write " + write.place.name);
      if (!status.ok()) {
        transaction.RollBack();
        entries = before;
        return status;
      }
      // When two writes share a place, the later one wins.
      entries[write.place.id] = write.manifest;
    }
    return Status::Ok();
  }
  // A refused place blocks removal too. Removing a place that has no entry still succeeds.
  Status Remove(const RegistrationPlace& place) override {
    if (refused.count(place.id)) return Status::Failed("cannot remove " + place.name);
    entries.erase(place.id);
    return Status::Ok();
  }
  // Walks the entries in the std::map's key order, so a "machine\..." id is found before a
  // "user\..." id that names the same manifest.
  std::optional<std::string> WhoNames(const std::string& manifest) override {
    for (const auto& [id, named] : entries) {
      if (named == manifest) return id;
    }
    return std::nullopt;
  }
  Status RemoveManifest(const std::string& manifest) override { return files_.RemoveFile(manifest); }
  std::string MachineWideNote() const override { return "Registered for every user."; }

  // These fields are public so tests can set up and inspect the registrations directly.
  std::map<std::string, std::string> entries;  // place id -> manifest
  std::set<std::string> installed;             // browser names
  std::map<std::string, std::string> sandboxed;  // browser name -> "a Snap (name)", "a Flatpak (id)"
  std::set<std::string> refused;               // place ids
  std::map<std::string, std::string> distrusted;  // place id -> what TrustPlace says

 private:
  // The same text fills all three string fields of the place, so its id and name are equal, e.g.
  // "machine\Mozilla".
  static RegistrationPlace PlaceOf(bool system, const std::string& vendor) {
    const std::string id = (system ? "machine\\" : "user\\") + vendor;
    return {id, id, id, system, /*holds_manifest=*/false};
  }

  MemoryFiles& files_;
  MemoryFolderMaker& folder_maker_;
};

}  // namespace zq

#endif  // ZQ_SETUP_MEMORY_MEMORY_HOST_REGISTRATIONS_H_
