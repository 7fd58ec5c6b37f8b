// Where a browser looks for the host's registration, and reading, writing
// (all or nothing) and removing it. A registration is either the manifest
// file itself, in a folder the browser reads (Linux), or an entry that names
// a manifest file elsewhere (Windows: a registry value naming a manifest
// beside the host). The commands install, uninstall and check are written
// once over this interface; each system implements it in its own folder,
// and the unit tests in memory. Not thread-safe; one setup process at a time
// per place is assumed.
#ifndef ZQ_SETUP_HOST_REGISTRATIONS_H_
#define ZQ_SETUP_HOST_REGISTRATIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "setup/browsers.h"
#include "setup/setup_options.h"

namespace zq {

// One place a browser reads a registration from.
struct RegistrationPlace {
  // Equal for the places of browsers that share one.
  std::string id;
  // As people find it: the manifest's path, or the registry key.
  std::string name;
  // What holds it: the manifest's folder, or the key again.
  std::string area;
  bool machine_wide = false;
  // The registration is the manifest file itself, not an entry naming one.
  bool holds_manifest = false;
};

// What is found at a place.
struct RegistrationEntry {
  // Anything at all: a file of any kind, or the key.
  bool exists = false;
  // The manifest the entry names (the file itself when it holds the
  // manifest); nullopt when it names none.
  std::optional<std::string> manifest;
  // A value of a type that browsers pass over.
  bool wrong_type = false;
};

// One registration install writes.
struct RegistrationWrite {
  RegistrationPlace place;
  std::string manifest;              // the manifest's path
  std::optional<std::string> text;   // its new text; nullopt when it is right already
  RegistrationEntry before;          // as found, for putting back
};

// What is known of a browser's installation.
struct BrowserPresence {
  // False where installs cannot be told apart from missing browsers: every
  // browser then counts as found, natively.
  bool detectable = true;
  std::string program;        // the native program found on $PATH, or empty
  std::string config_folder;  // its existing per-user folder, or empty
  std::string sandbox;        // "a Flatpak (org.chromium.Chromium)", "a Snap (chromium)", or empty

  bool native() const { return !detectable || !program.empty() || !config_folder.empty(); }
  bool found() const { return native() || !sandbox.empty(); }
  // Installed only as a Snap whose browser reaches hosts through the
  // desktop portal, which reads the ordinary places.
  bool ThroughPortal(const Browser& browser) const {
    return !native() && sandbox.find("Snap") != std::string::npos && SnapUsesPortal(browser);
  }
  // Installed only in a sandbox, which cannot start a host outside it: no
  // registration here serves it.
  bool OnlyConfined(const Browser& browser) const {
    return !native() && !sandbox.empty() && !ThroughPortal(browser);
  }
};

// How a browser picks among the places it reads, in LookupPlaces order.
enum class LookupRule {
  kFirstFileOnly,   // the first file that exists is the only one read
  kFallsBack,       // a file that fails is skipped for the next one
  kFirstValueWins,  // the first entry naming a manifest is the only one read
};

// The host's executable as the system starts it.
struct HostFile {
  bool ok = false;
  std::string path;     // resolved against the manifest's folder where the system does that
  std::string finding;  // what is right or wrong with it, for people
};

class HostRegistrations {
 public:
  virtual ~HostRegistrations() = default;

  // --- The system's conventions.
  virtual PathStyle path_style() const = 0;
  // The host's executable beside the setup program in `folder`.
  virtual std::string DefaultHost(const std::string& folder) const = 0;
  // The defaults file beside the setup program in `folder`.
  virtual std::string DefaultsFile(const std::string& folder) const = 0;
  // `path` as the manifests name it: "/" turned into "\" on Windows.
  virtual std::string PreferredPath(const std::string& path) const = 0;
  // Whether two paths name the same file: on Windows, case and "/" against
  // "\" ignored.
  virtual bool SamePath(const std::string& a, const std::string& b) const = 0;
  // Whether `path` can be a host: an executable file on Linux, a file on
  // Windows; `HostKind` words that for messages ("executable " or "").
  virtual bool IsHost(const std::string& path) = 0;
  virtual const char* HostKind() const = 0;
  // Whether FindPresence tells installed browsers from missing ones. When
  // it cannot, every browser is set up and checked, and check succeeds only
  // when every one works.
  virtual bool FindsBrowsers() const = 0;

  // --- The user and the browsers.
  // Ok when the per-user places can be used; `note` is set to a line for
  // people to read first (running under sudo) when there is one. `writing`:
  // for install, which also refuses a home of another user.
  virtual Status CheckUser(bool writing, std::string& note) = 0;
  virtual BrowserPresence FindPresence(const Browser& browser) = 0;
  // Why creating the browser's per-user place would hide the profile it
  // uses (Firefox's XDG profile), for people; empty when it would not.
  virtual std::string WouldHideProfile(const Browser& browser) = 0;

  // --- The places.
  // Where install writes for `browser`, per user or machine-wide (`system`);
  // nullopt when no machine-wide place is known.
  virtual std::optional<RegistrationPlace> WrittenPlace(const Browser& browser, bool system) = 0;
  // Every place the browser reads, in its order, and how it picks.
  virtual std::vector<RegistrationPlace> LookupPlaces(const Browser& browser) = 0;
  virtual LookupRule RuleOf(const Browser& browser) const = 0;
  // The manifest a registration at `place` names for the host at `host`.
  virtual std::string ManifestFor(const RegistrationPlace& place, const std::string& host,
                                  BrowserFamily family) const = 0;
  // The host a manifest at `manifest` names with `path`, checked as the
  // system starts it.
  virtual HostFile FindHost(const std::string& manifest, const std::string& path) = 0;
  // Arguments the browsers of `family` add on this system after the usual ones.
  virtual std::vector<std::string> ExtraArguments(BrowserFamily family) const = 0;

  // --- Reading and changing them.
  // Ok when nothing on the way to `place` (its folders, the links among
  // them and what they name, the file there) belongs to a user other than
  // this one, the system's, or the user whose home it is in: what is read
  // or written there is then theirs alone to change. Otherwise says what
  // belongs to whom, and the place is neither written nor removed, and
  // what it holds is not trusted. Ok where the system's own access rules
  // guard the places (the registry).
  virtual Status TrustPlace(const RegistrationPlace& /*place*/) { return Status::Ok(); }
  virtual RegistrationEntry Read(const RegistrationPlace& place) = 0;
  // Writes every registration and the manifests that have a text. On
  // failure, everything is as it was, and the message says what could not
  // be written.
  virtual Status Write(const std::vector<RegistrationWrite>& writes) = 0;
  // Removes the registration at `place` (and, where it holds the manifest,
  // the folders below its anchor that this leaves empty). Ok when nothing
  // was there.
  virtual Status Remove(const RegistrationPlace& place) = 0;
  // The name of a registration, at any place of any browser, that still
  // names `manifest`; nullopt when none does.
  virtual std::optional<std::string> WhoNames(const std::string& manifest) = 0;
  // Removes a manifest that no registration names any more.
  virtual Status RemoveManifest(const std::string& manifest) = 0;
  // A line install prints after a machine-wide registration; empty for none.
  virtual std::string MachineWideNote() const = 0;
};

}  // namespace zq

#endif  // ZQ_SETUP_HOST_REGISTRATIONS_H_
