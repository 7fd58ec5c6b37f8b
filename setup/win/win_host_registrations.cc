/*
 * Implements the registration interface for Windows on top of the registry helpers. Each place is
 * a registry key, and its regedit name serves as its id; KeyOf maps that name back to a view and
 * vendor. Write stages the manifests through a FileTransaction and then sets each key, putting
 * earlier keys back and rolling back the transaction when one fails. Reads, removals and the check
 * of which key still names a manifest all go through KeyOf. Paths are compared ignoring case and
 * slash direction.
 */
#include "setup/win/win_host_registrations.h"

#include <windows.h>

#include <algorithm>

#include "platform/win/win_text.h"
#include "setup/file_transaction.h"

namespace zq {
namespace {

constexpr char kAdministratorHint[] = " (machine-wide registration needs an administrator)";
constexpr char kProtectedFolderHint[] = " (a host in a protected folder needs an administrator)";

RegistrationPlace PlaceOf(RegistryView view, const std::string& vendor) {
  const std::string name = RegistrationName(view, vendor);
  // The regedit name fills the first three fields, id and name among them. Both HKLM views are
  // machine-wide, and a key holds a path rather than the manifest text.
  return {name, name, name, view != RegistryView::kUser, /*holds_manifest=*/false};
}

// Every vendor whose key a browser of the table reads, in the order they
// first appear; install writes only keys that some browser reads.
std::vector<std::string> AllVendors() {
  std::vector<std::string> vendors;
  for (const Browser& browser : AllBrowsers()) {
    for (const char* const* read = browser.registry_lookup; *read != nullptr; ++read) {
      if (std::find(vendors.begin(), vendors.end(), *read) == vendors.end()) vendors.push_back(*read);
    }
  }
  return vendors;
}

// A link counts as a host as well as a plain file.
bool IsFileKind(EntryKind kind) { return kind == EntryKind::kFile || kind == EntryKind::kLink; }

}  // namespace

std::string WinHostRegistrations::PreferredPath(const std::string& path) const {
  std::string preferred = path;
  std::replace(preferred.begin(), preferred.end(), '/', '\\');
  return preferred;
}

bool WinHostRegistrations::SamePath(const std::string& a, const std::string& b) const {
  const std::wstring wide_a = WinWide(Utf8ToWide(PreferredPath(a))), wide_b = WinWide(Utf8ToWide(PreferredPath(b)));
  return CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                              static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

bool WinHostRegistrations::IsHost(const std::string& path) { return IsFileKind(platform_.files.Kind(path)); }

// Always a place: each browser is written either to HKCU or to HKLM's 32-bit view.
std::optional<RegistrationPlace> WinHostRegistrations::WrittenPlace(const Browser& browser, bool system) {
  return PlaceOf(WrittenView(system), browser.registry_vendor);
}

// Every view in lookup order and, within each view, every vendor the browser reads, in the
// browser's own order.
std::vector<RegistrationPlace> WinHostRegistrations::LookupPlaces(const Browser& browser) {
  std::vector<RegistrationPlace> places;
  for (const RegistryView view : LookupOrder()) {
    for (const char* const* vendor = browser.registry_lookup; *vendor != nullptr; ++vendor) {
      places.push_back(PlaceOf(view, *vendor));
    }
  }
  return places;
}

// The manifest of `family` in the host's folder.
std::string WinHostRegistrations::ManifestFor(const RegistrationPlace&, const std::string& host,
                                              BrowserFamily family) const {
  const size_t slash = host.find_last_of("\\/");
  return host.substr(0, slash == std::string::npos ? 0 : slash + 1) + kHostName +
         (family == BrowserFamily::kChromium ? ".chromium.json" : ".firefox.json");
}

// A relative host path is read from the manifest's folder.
HostFile WinHostRegistrations::FindHost(const std::string& manifest, const std::string& path) {
  // A relative path is joined to the manifest's folder, then slashes become backslashes. For
  // example, manifest C:\A\m.json with path bin/h.exe gives C:\A\bin\h.exe.
  const std::string joined = IsAbsolutePath(path, PathStyle::kWindows) ? path : FolderOfPath(manifest) + "\\" + path;
  const std::string host = PreferredPath(joined);
  if (!IsFileKind(platform_.files.Kind(host))) return {false, host, "its host " + host + " does not exist"};
  return {true, host, "its host " + host + " exists"};
}

// What a Chromium browser adds on Windows; 0 when no window asks.
std::vector<std::string> WinHostRegistrations::ExtraArguments(BrowserFamily family) const {
  if (family == BrowserFamily::kChromium) return {"--parent-window=0"};
  return {};
}

// The reverse of PlaceOf: it tries each view and vendor until the regedit name matches the id, so
// a place whose id is not such a name finds nothing. kMachine32 names depend on OnWow64, matching
// what PlaceOf gave on the same machine.
std::optional<WinHostRegistrations::Key> WinHostRegistrations::KeyOf(const RegistrationPlace& place) const {
  for (const RegistryView view : {RegistryView::kUser, RegistryView::kMachine32, RegistryView::kMachine64}) {
    for (const std::string& vendor : AllVendors()) {
      if (RegistrationName(view, vendor) == place.id) return Key{view, vendor};
    }
  }
  return std::nullopt;
}

RegistrationEntry WinHostRegistrations::Read(const RegistrationPlace& place) {
  RegistrationEntry entry;
  const std::optional<Key> key = KeyOf(place);
  // An unknown place reads as an entry that does not exist.
  if (!key) return entry;
  const Registration registration = ReadRegistration(key->view, key->vendor);
  entry.exists = registration.key_exists;
  entry.manifest = registration.manifest;
  entry.wrong_type = registration.wrong_type;
  return entry;
}

void WinHostRegistrations::RestoreKeys(const std::vector<RegistrationWrite>& writes, size_t count) const {
  for (size_t i = 0; i < count; ++i) {
    const std::optional<Key> key = KeyOf(writes[i].place);
    if (!key) continue;
    // Best effort: what cannot be put back is left as it is.
    const std::optional<std::string>& before = writes[i].before.manifest;
    // The earlier default value is written back, or the key is removed when there was none; the
    // results are ignored.
    before ? WriteRegistration(key->view, key->vendor, *before) : RemoveRegistration(key->view, key->vendor);
  }
}

// The manifests first, all or nothing; then the keys, which are put back as
// they were, manifests included, when one cannot be written.
Status WinHostRegistrations::Write(const std::vector<RegistrationWrite>& writes) {
  FileTransaction transaction(platform_.files, platform_.folder_maker, kProtectedFolderHint);
  for (const RegistrationWrite& write : writes) {
    // A write without text writes no file, only its key.
    if (!write.text) continue;
    if (Status status = transaction.Write(write.manifest, *write.text); !status.ok()) {
      transaction.RollBack();
      return status;
    }
  }
  // Keys are set in order. A write with no matching key fails like a registry error, and a failure
  // at i restores keys before i and rolls back the files.
  for (size_t i = 0; i < writes.size(); ++i) {
    const std::optional<Key> key = KeyOf(writes[i].place);
    const Status status =
        key ? WriteRegistration(key->view, key->vendor, writes[i].manifest) : Status::Failed("no such key");
    if (status.ok()) continue;
    RestoreKeys(writes, i);
    transaction.RollBack();
    return Status::Failed("cannot write " + writes[i].place.name + ": " + status.message() +
                          (writes[i].place.machine_wide ? kAdministratorHint : ""));
  }
  return Status::Ok();
}

Status WinHostRegistrations::Remove(const RegistrationPlace& place) {
  const std::optional<Key> key = KeyOf(place);
  // An unknown place has nothing to remove.
  if (!key) return Status::Ok();
  const Status status = RemoveRegistration(key->view, key->vendor);
  if (status.ok()) return status;
  return Status::Failed("cannot remove " + place.name + ": " + status.message() +
                        (place.machine_wide ? kAdministratorHint : ""));
}

// In any view, under any vendor: a manifest goes with the last key naming it.
std::optional<std::string> WinHostRegistrations::WhoNames(const std::string& manifest) {
  // The first registration in lookup order that names the file by SamePath. nullopt tells the
  // caller that no key keeps the manifest.
  for (const auto& [name, named] : AllRegistrations(AllVendors())) {
    if (SamePath(named, manifest)) return name;
  }
  return std::nullopt;
}

Status WinHostRegistrations::RemoveManifest(const std::string& manifest) {
  const Status status = platform_.files.RemoveFile(manifest);
  if (status.ok()) return status;
  const std::string folder = FolderOfPath(manifest);
  // The protected-folder hint is added only when the folder exists and cannot be written in.
  const bool denied = platform_.folder_maker.IsFolder(folder) && !platform_.folder_maker.CanWriteIn(folder);
  return Status::Failed("cannot remove " + manifest + ": " + status.message() + (denied ? kProtectedFolderHint : ""));
}

std::string WinHostRegistrations::MachineWideNote() const {
  return "Registered for every user in HKLM, in the 32-bit view that this program writes "
         "(HKLM\\SOFTWARE\\WOW6432Node on 64-bit Windows), which the browsers read first.";
}

}  // namespace zq
