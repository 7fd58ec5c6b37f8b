/*
 * Runs install and uninstall over HostRegistrations. Install parses and completes the options and
 * checks the user. It then feeds each chosen browser to an InstallPlan, which only gathers
 * RegistrationWrite records and messages. Finish either prints the complaints and writes nothing,
 * or passes every write to Write at once. Uninstall visits each chosen browser's written place
 * once per id. It removes a registration whose manifest is missing or was written by setup and is
 * unchanged. Last, it removes the queued manifests that no registration still names. A manifest
 * counts as setup's when ReviewManifest for either family says so.
 */
#include "setup/install_command.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "setup/manifest.h"
#include "setup/setup_messages.h"

namespace zq {
namespace {

// A manifest the setup program wrote, unchanged since.
bool IsOurs(const std::optional<std::string>& text) {
  if (!text) return false;
  for (const BrowserFamily family : {BrowserFamily::kChromium, BrowserFamily::kGecko}) {
    if (ReviewManifest(family, *text).WrittenBySetup(family, *text)) return true;
  }
  return false;
}

// What install gathers, browser by browser, before it writes anything.
class InstallPlan {
 public:
  // named_ is true when browsers were named in the options. Then a missing browser is written
  // anyway, and any skip fails the whole command.
  InstallPlan(HostRegistrations& registrations, Files& files, const SetupOptions& options)
      : registrations_(registrations), files_(files), options_(options), named_(!options.browsers.empty()) {}

  // Checks run in this order: presence, place, admission, trust, shared place, manifest text,
  // current entry.
  void Add(const Browser& browser);
  int Finish();

 private:
  // Whether `browser` may be set up at all; says why not.
  bool Admits(const Browser& browser, const BrowserPresence& presence, const std::optional<RegistrationPlace>& place);
  // The manifest's new text, nullopt when it is right already; false after
  // a complaint when the file there is not the setup program's.
  bool PlanManifest(const Browser& browser, const std::string& manifest, std::optional<std::string>& text);
  // False after a complaint when the place names a manifest of another.
  bool MayReplace(const Browser& browser, const RegistrationPlace& place, const RegistrationEntry& entry,
                  const std::string& manifest);
  void Written(const Browser& browser, const BrowserPresence& presence, const RegistrationPlace& place,
               const std::string& manifest);
  // A browser that was asked for by name and cannot be set up fails the
  // whole command; one that was merely looked for is skipped.
  void Skip(const Browser& browser, const std::string& why);
  // One refusal marks the plan failed, so Finish writes nothing even for browsers that planned
  // well.
  void Refuse(const std::string& line) {
    messages_.Complain(line);
    failed_ = true;
  }
  // A place id already among the writes means an earlier browser shares that place.
  bool Planned(const std::string& id) const {
    return std::any_of(writes_.begin(), writes_.end(), [&](const RegistrationWrite& w) { return w.place.id == id; });
  }

  HostRegistrations& registrations_;
  Files& files_;
  const SetupOptions& options_;
  const bool named_;
  Messages messages_;
  std::vector<RegistrationWrite> writes_;
  // A manifest path is checked and given its text only by the first browser that plans it. Later
  // browsers write only their registration.
  std::vector<std::string> manifests_;  // planned once each
  std::string not_found_;
  bool failed_ = false;
  // Finish fails when this stays zero.
  int ready_ = 0;  // registrations planned or already in place
};

void InstallPlan::Skip(const Browser& browser, const std::string& why) {
  const std::string line = std::string(browser.label) + ": " + why;
  // A named browser fails the command; a browser only looked for is reported and skipped.
  named_ ? Refuse(line) : messages_.Say(line);
}

bool InstallPlan::Admits(const Browser& browser, const BrowserPresence& presence,
                         const std::optional<RegistrationPlace>& place) {
  // WrittenPlace gives no place when no machine-wide one is known for --system.
  if (!place) {
    Skip(browser, "no standard machine-wide location is known; set it up per user, without --system");
    return false;
  }
  if (presence.OnlyConfined(browser)) {
    Skip(browser, "installed only as " + presence.sandbox +
                      ", which cannot start a host outside its sandbox: no manifest written");
    return false;
  }
  // A family with no ids given has nothing to allow in its manifest.
  if (options_.Ids(browser.family).empty()) {
    Skip(browser, "no " + IdOption(browser.family) + " to allow: skipped");
    return false;
  }
  // Only per-user writes can hide a profile, so the check is skipped for --system.
  const std::string hidden = options_.system ? "" : registrations_.WouldHideProfile(browser);
  if (!hidden.empty()) {
    Refuse(std::string(browser.label) + ": " + hidden + ": not written; use --system instead");
    return false;
  }
  return true;
}

bool InstallPlan::PlanManifest(const Browser& browser, const std::string& manifest, std::optional<std::string>& text) {
  const std::string wanted = ManifestText(browser.family, options_.host, options_.Ids(browser.family));
  const EntryKind kind = files_.Kind(manifest);
  const std::optional<std::string> current = files_.ReadFile(manifest);
  // Refused when something is there, differs from the wanted text, and is either not a file or a
  // file setup did not write. A file that already has the wanted text passes whoever wrote it.
  if (kind != EntryKind::kNone && current != wanted && (kind != EntryKind::kFile || !IsOurs(current))) {
    Refuse(std::string(browser.label) + ": " + manifest +
           " exists and was not written by zq_ext_chrome_setup: left as it is; move it away to replace it");
    return false;
  }
  // text stays nullopt when the file is right already, so Write leaves it untouched.
  if (current != wanted) text = wanted;
  return true;
}

bool InstallPlan::MayReplace(const Browser& browser, const RegistrationPlace& place, const RegistrationEntry& entry,
                             const std::string& manifest) {
  // An entry naming no manifest, or this very manifest, may be overwritten.
  if (!entry.manifest || registrations_.SamePath(*entry.manifest, manifest)) return true;
  // Also replaceable: a named manifest whose kind is anything but kFile, kNone included, or a file
  // setup wrote.
  if (files_.Kind(*entry.manifest) != EntryKind::kFile || IsOurs(files_.ReadFile(*entry.manifest))) return true;
  Refuse(std::string(browser.label) + ": " + place.name + " names " + *entry.manifest +
         ", which zq_ext_chrome_setup did not write: left as it is; remove the key to replace it");
  return false;
}

void InstallPlan::Written(const Browser& browser, const BrowserPresence& presence, const RegistrationPlace& place,
                          const std::string& manifest) {
  const std::string label = browser.label;
  // A place that holds the manifest prints just its path. A naming entry prints "key = manifest".
  std::string line = label + ": " + place.name + (place.holds_manifest ? "" : " = " + manifest);
  if (!presence.found()) line += " (the browser was not found; written as asked)";
  messages_.Say(line);
  if (presence.sandbox.empty()) return;
  if (presence.ThroughPortal(browser)) {
    messages_.Say(label + ": installed as " + presence.sandbox +
                  ", it reaches the host through the desktop portal, which asks once before starting it");
  } else {
    messages_.Say(label + ": also installed as " + presence.sandbox +
                  ", which cannot start a host outside its sandbox; the manifest serves the native one");
  }
}

void InstallPlan::Add(const Browser& browser) {
  const BrowserPresence presence = registrations_.FindPresence(browser);
  // Browsers that were not asked for and are not installed are gathered into one "Not found" line.
  if (!named_ && !presence.found()) {
    not_found_ += (not_found_.empty() ? "" : ", ") + std::string(browser.name);
    return;
  }
  const std::optional<RegistrationPlace> place = registrations_.WrittenPlace(browser, options_.system);
  if (!Admits(browser, presence, place)) return;
  // Before anything there is read: another user's link leads to what they
  // choose.
  if (const Status trusted = registrations_.TrustPlace(*place); !trusted.ok()) {
    Refuse(std::string(browser.label) + ": " + trusted.message() + ": not written");
    return;
  }
  // The shared place is already planned, so it counts as ready without a second write.
  if (Planned(place->id)) {
    messages_.Say(std::string(browser.label) + ": " + place->name + " (shared)");
    ++ready_;
    return;
  }
  const std::string manifest = registrations_.ManifestFor(*place, options_.host, browser.family);
  std::optional<std::string> text;
  const bool first = std::find(manifests_.begin(), manifests_.end(), manifest) == manifests_.end();
  if (first && !PlanManifest(browser, manifest, text)) return;
  // A manifest that is the registration itself and is right already is
  // looked at again by each browser that shares it.
  if (first && place->holds_manifest && !text) {
    messages_.Say(std::string(browser.label) + ": " + place->name + " is already set up");
    ++ready_;
    return;
  }
  // The entry as found is kept in the write so Write can put it back on failure.
  const RegistrationEntry entry = registrations_.Read(*place);
  if (!MayReplace(browser, *place, entry, manifest)) return;
  if (first) manifests_.push_back(manifest);
  writes_.push_back({*place, manifest, text, entry});
  ++ready_;
  Written(browser, presence, *place, manifest);
}

int InstallPlan::Finish() {
  if (!not_found_.empty()) messages_.Say("Not found: " + not_found_ + ".");
  if (failed_) {
    messages_.Print();
    std::cerr << "zq_ext_chrome_setup: nothing was written\n";
    return kFailure;
  }
  // With nothing ready, the message says "found" when some browsers were missing, else "could be
  // set up".
  if (ready_ == 0) {
    messages_.Print();
    std::cerr << "zq_ext_chrome_setup: no browser " << (not_found_.empty() ? "could be set up" : "found")
              << "; name one with --browser NAME (" << BrowserNames() << ")\n";
    return kFailure;
  }
  // On failure the planned browser lines are not printed, since Write leaves everything as it was.
  if (const Status status = registrations_.Write(writes_); !status.ok()) {
    std::cerr << "zq_ext_chrome_setup: " << status.message() << "\nzq_ext_chrome_setup: nothing was written\n";
    return kFailure;
  }
  messages_.Print();
  std::cout << "Host: " << options_.host << "\n";
  const std::string note = options_.system ? registrations_.MachineWideNote() : "";
  if (!note.empty()) std::cout << note << "\n";
  return kSuccess;
}

// Ok when the per-user places can be used, after printing the note that
// comes with that; prints why not.
bool UserReady(HostRegistrations& registrations, bool system, bool writing) {
  // Machine-wide installs skip the per-user check and its note.
  if (system) return true;
  std::string note;
  const Status status = registrations.CheckUser(writing, note);
  if (!status.ok()) {
    std::cerr << "zq_ext_chrome_setup: " << status.message() << "\n";
    return false;
  }
  if (!note.empty()) std::cout << note << "\n";
  return true;
}

// The other browsers, not among those chosen, that read what is at `place`,
// for "(... read it too)".
std::string SharedWith(HostRegistrations& registrations, const Browser& browser, const RegistrationPlace& place,
                       const std::vector<const Browser*>& chosen) {
  std::vector<std::string> others;
  for (const Browser& other : AllBrowsers()) {
    // The browser itself and the chosen browsers are left out, since each is reported by its own
    // line. Places are matched by id.
    if (&other == &browser || std::find(chosen.begin(), chosen.end(), &other) != chosen.end()) continue;
    const std::vector<RegistrationPlace> places = registrations.LookupPlaces(other);
    if (std::any_of(places.begin(), places.end(), [&](const RegistrationPlace& p) { return p.id == place.id; })) {
      others.push_back(other.label);
    }
  }
  return ReadByOthersToo(others);
}

// What uninstall does, browser by browser, and then with the manifests
// that registrations named.
class Uninstaller {
 public:
  // The chosen browsers are computed once. Remove passes them to SharedWith to exclude them.
  Uninstaller(HostRegistrations& registrations, Files& files, const SetupOptions& options)
      : registrations_(registrations), files_(files), options_(options), named_(!options.browsers.empty()),
        chosen_(ChosenBrowsers(options)) {}

  int Run();

 private:
  void Remove(const Browser& browser);
  // Says why the registration stays, when it does.
  bool Stays(const std::string& label, const RegistrationPlace& place, const RegistrationEntry& entry);
  void RemoveManifests();

  HostRegistrations& registrations_;
  Files& files_;
  const SetupOptions& options_;
  const bool named_;
  const std::vector<const Browser*> chosen_;
  Messages messages_;
  // Ensures a place shared by several browsers is read and removed by the first one only. Later
  // ones pass silently.
  std::vector<std::string> done_;       // places, by id
  std::vector<std::string> manifests_;  // named by a registration removed
  int status_ = kSuccess;
};

int Uninstaller::Run() {
  for (const Browser* browser : chosen_) Remove(*browser);
  RemoveManifests();
  // Reached when no browser produced a line, for example when unnamed browsers had nothing at
  // their places.
  if (messages_.empty()) messages_.Say("Nothing to remove.");
  messages_.Print();
  return status_;
}

bool Uninstaller::Stays(const std::string& label, const RegistrationPlace& place, const RegistrationEntry& entry) {
  // An entry naming no manifest is never removed. An empty place is reported only when browsers
  // were named.
  if (!entry.manifest) {
    if (entry.exists) {
      messages_.Say(label + ": " + place.name + " names no manifest: left as it is");
    } else if (named_) {
      messages_.Say(label + ": nothing to remove in " + place.area);
    }
    return true;
  }
  // A registration naming a missing file is a stale one of ours, which
  // hides good ones further down the lookup: it goes too.
  const std::string& manifest = *entry.manifest;
  const EntryKind kind = files_.Kind(manifest);
  // Removal goes ahead when the named manifest is missing, or is a file setup wrote. Anything else
  // stays.
  if (kind == EntryKind::kNone || (kind == EntryKind::kFile && IsOurs(files_.ReadFile(manifest)))) return false;
  messages_.Say(label + ": " + place.name +
                (place.holds_manifest ? " was not written by zq_ext_chrome_setup"
                                      : " names " + manifest + ", which zq_ext_chrome_setup did not write") +
                " (or was changed since): left as it is");
  return true;
}

void Uninstaller::Remove(const Browser& browser) {
  const std::string label = browser.label;
  const std::optional<RegistrationPlace> place = registrations_.WrittenPlace(browser, options_.system);
  if (!place) {
    if (named_) messages_.Say(label + ": no machine-wide location is known, so there is nothing to remove");
    return;
  }
  if (std::find(done_.begin(), done_.end(), place->id) != done_.end()) return;
  done_.push_back(place->id);
  // A place that cannot be trusted fails the command, but the remaining browsers are still
  // handled.
  if (const Status trusted = registrations_.TrustPlace(*place); !trusted.ok()) {
    messages_.Complain("zq_ext_chrome_setup: " + label + ": " + trusted.message() + ": left as it is");
    status_ = kFailure;
    return;
  }
  const RegistrationEntry entry = registrations_.Read(*place);
  if (Stays(label, *place, entry)) return;
  if (const Status status = registrations_.Remove(*place); !status.ok()) {
    messages_.Complain("zq_ext_chrome_setup: " + status.message());
    status_ = kFailure;
    return;
  }
  messages_.Say(label + ": removed " + place->name + SharedWith(registrations_, browser, *place, chosen_));
  // Stays has returned false, so the entry names a manifest here.
  const std::string& manifest = *entry.manifest;
  // A place holding the manifest removes it with the registration. Only a manifest named from
  // elsewhere is queued, once per path as SamePath compares.
  if (!place->holds_manifest && std::none_of(manifests_.begin(), manifests_.end(), [&](const std::string& m) {
        return registrations_.SamePath(m, manifest);
      })) {
    manifests_.push_back(manifest);
  }
}

// A manifest goes with the last registration that names it, anywhere.
void Uninstaller::RemoveManifests() {
  for (const std::string& manifest : manifests_) {
    // Runs after every registration is removed. A manifest named by two removed entries is
    // therefore checked once, against what is left.
    if (const std::optional<std::string> owner = registrations_.WhoNames(manifest)) {
      messages_.Say("Kept " + manifest + ": " + *owner + " still names it");
    } else if (files_.Kind(manifest) == EntryKind::kFile) {
      if (const Status status = registrations_.RemoveManifest(manifest); !status.ok()) {
        messages_.Complain("zq_ext_chrome_setup: " + status.message());
        status_ = kFailure;
      } else {
        messages_.Say("Removed " + manifest);
      }
    }
  }
}

}  // namespace

int RunInstallCommand(SetupSystem& system, const std::vector<std::string>& arguments) {
  HostRegistrations& registrations = system.registrations;
  ParsedOptions parsed =
      ParseSetupOptions(arguments, kBrowserOption | kSystemOption | kInstallOptions, registrations.path_style());
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kInstallUsage);
  SetupOptions& options = parsed.options;
  const std::string folder = ProgramFolder(system.platform.processes);
  // Fills in the default host and the defaults file from the program's folder, checking the host
  // with IsHost.
  const Refusal refusal = CompleteInstallOptions(
      system.platform.files, registrations.DefaultHost(folder),
      [&registrations](const std::string& path) { return registrations.IsHost(path); }, registrations.HostKind(),
      registrations.DefaultsFile(folder), options);
  // The refusal carries its own exit status, which is returned as is.
  if (!refusal.status.ok()) {
    std::cerr << "zq_ext_chrome_setup: " << refusal.status.message() << "\n";
    return refusal.exit_status;
  }
  // The manifests and the registry name the host as the system spells it.
  options.host = registrations.PreferredPath(options.host);
  // Install is checked as writing, which also refuses a home belonging to another user.
  if (!UserReady(registrations, options.system, /*writing=*/true)) return kFailure;
  InstallPlan plan(registrations, system.platform.files, options);
  for (const Browser* browser : ChosenBrowsers(options)) plan.Add(*browser);
  return plan.Finish();
}

// Uninstall accepts only the browser and system options, and checks the user as not writing.
int RunUninstallCommand(SetupSystem& system, const std::vector<std::string>& arguments) {
  HostRegistrations& registrations = system.registrations;
  const ParsedOptions parsed =
      ParseSetupOptions(arguments, kBrowserOption | kSystemOption, registrations.path_style());
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kUninstallUsage);
  if (!UserReady(registrations, parsed.options.system, /*writing=*/false)) return kFailure;
  return Uninstaller(registrations, system.platform.files, parsed.options).Run();
}

}  // namespace zq
