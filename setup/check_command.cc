/*
 * Carries out the check command: for each chosen browser it finds the places where it looks for
 * host registrations, validates each manifest found and asks the named host to answer, printing
 * findings and a final result. RunCheckCommand calls Checker::CheckBrowser per browser and files
 * each label under working or failing, then PrintResult decides the outcome from those lists.
 * Checker holds references to the system's registrations, files, folder maker and probe, plus the
 * shared Findings. Host answers are cached by host path, so one host shared by several
 * registrations or browsers is asked once.
 */
#include "setup/check_command.h"

#include <iostream>
#include <map>
#include <optional>

#include "setup/check_findings.h"
#include "setup/manifest.h"

namespace zq {
namespace {

// How long the probe waits for a host's answer, in milliseconds: five seconds per host path.
constexpr int kAnswerTimeoutMs = 5000;

// A place where the browser finds a registration naming a manifest.
struct Hit {
  RegistrationPlace place;
  // Path of the manifest: the file found in a folder place, or the value a registry-style place
  // names.
  std::string manifest;
  Status trusted;  // what TrustPlace said of the place
};

// ": /usr/bin/chromium" and the like after a browser's name; empty where
// presence cannot be told.
std::string PresenceText(const BrowserPresence& presence) {
  // Order of preference: the program found, then the configuration folder, then the sandbox, else
  // "program not found".
  if (!presence.detectable) return "";
  if (!presence.program.empty()) return ": " + presence.program;
  if (!presence.config_folder.empty()) return ": " + presence.config_folder;
  return ": " + (presence.sandbox.empty() ? std::string("program not found") : presence.sandbox);
}

class Checker {
 public:
  // Only references are kept, so `system` and `findings` must outlive the Checker.
  Checker(SetupSystem& system, Findings& findings)
      : registrations_(system.registrations), files_(system.platform.files), folders_(system.platform.folder_maker),
        probe_(system.probe), findings_(findings) {}

  // Prints the browser's findings; nullopt when it was not looked at (not
  // named and not found), else whether it can reach a host that answers.
  std::optional<bool> CheckBrowser(const Browser& browser, bool named);
  // Set once any CheckBrowser gets past the skip test; RunCheckCommand prints "No browser found"
  // when this stays false.
  bool any_checked() const { return any_checked_; }

 private:
  void Heading(const Browser& browser, const BrowserPresence& presence);
  std::vector<Hit> Lookup(const std::vector<RegistrationPlace>& places);
  // `confined`: the browser runs only in a sandbox, so install cannot help.
  void NoRegistration(const Browser& browser, const std::vector<RegistrationPlace>& places, bool confined);
  // Applies the browser's lookup rule to the hits, in order.
  bool Judge(const Browser& browser, const std::vector<Hit>& hits);
  bool JudgeFirstValue(const Browser& browser, const std::vector<Hit>& hits);
  // Prints the findings of one registration; true when the browser accepts
  // it and its host answers.
  bool CheckHit(const Browser& browser, const Hit& hit);
  // The manifest's text, or nullopt after saying why it cannot be read.
  std::optional<std::string> ReadManifest(const Hit& hit);
  bool CheckHost(const Browser& browser, const Hit& hit, const ManifestReview& review);

  HostRegistrations& registrations_;
  Files& files_;
  FolderMaker& folders_;
  HostProbe& probe_;
  Findings& findings_;
  // Filled by CheckHost, keyed by the host path that FindHost resolved.
  std::map<std::string, HostAnswer> answers_;  // by host
  bool any_checked_ = false;
};

std::optional<bool> Checker::CheckBrowser(const Browser& browser, bool named) {
  // An unnamed browser is looked at only when its program or sandbox is found or one of its
  // manifest folders exists; a named one always is.
  const BrowserPresence presence = registrations_.FindPresence(browser);
  const std::vector<RegistrationPlace> places = registrations_.LookupPlaces(browser);
  bool area_present = false;
  for (const RegistrationPlace& place : places) {
    area_present = area_present || (place.holds_manifest && folders_.IsFolder(place.area));
  }
  if (!named && !presence.found() && !area_present) return std::nullopt;
  any_checked_ = true;
  Heading(browser, presence);
  const std::vector<Hit> hits = Lookup(places);
  if (hits.empty()) {
    // A browser that runs only in a sandbox gets no install hint, since install cannot help it.
    NoRegistration(browser, places, presence.OnlyConfined(browser));
    return false;
  }
  // A sandboxed browser never reads these places: a registration that
  // works is still no way to the host for it.
  return Judge(browser, hits) && !presence.OnlyConfined(browser);
}

void Checker::Heading(const Browser& browser, const BrowserPresence& presence) {
  // The heading ends with PresenceText. A snap of a portal browser gets a note; any other sandbox
  // gets a warning when a native copy also exists, and a failure when it does not.
  findings_.Heading(std::string(browser.label) + " (" + browser.name + ")" + PresenceText(presence));
  if (presence.sandbox.empty()) return;
  if (presence.sandbox.find("Snap") != std::string::npos && SnapUsesPortal(browser)) {
    findings_.Add(Level::kNote, "installed as " + presence.sandbox +
                                    ": it reaches the host only through the desktop portal, which reads the "
                                    "folders below and asks once before it starts the host");
  } else {
    findings_.Add(presence.native() ? Level::kWarning : Level::kFailure,
                  (presence.native() ? "also installed as " : "installed as ") + presence.sandbox +
                      ", which cannot start a host outside its sandbox");
  }
}

std::vector<Hit> Checker::Lookup(const std::vector<RegistrationPlace>& places) {
  // Hits keep the order of `places`, which Judge relies on: index 0 is read first. Places with no
  // value add nothing, and one whose value has the wrong type only adds a warning.
  std::vector<Hit> hits;
  for (const RegistrationPlace& place : places) {
    const RegistrationEntry entry = registrations_.Read(place);
    if (entry.manifest) {
      hits.push_back({place, *entry.manifest, registrations_.TrustPlace(place)});
    } else if (entry.wrong_type) {
      findings_.Add(Level::kWarning, place.name + " holds no text value, so the browser passes over it");
    }
  }
  return hits;
}

// Folder places are joined with " or " ("no manifest in A or B"), registry keys with ", ".
void Checker::NoRegistration(const Browser& browser, const std::vector<RegistrationPlace>& places, bool confined) {
  // Folders of manifests are named by folder, registry keys by key.
  const bool folders = !places.empty() && places.front().holds_manifest;
  std::string where;
  for (const RegistrationPlace& place : places) {
    where += (where.empty() ? "" : folders ? " or " : ", ") + (folders ? place.area : place.name);
  }
  findings_.Add(Level::kFailure, (folders ? "no manifest in " : "no registration: none of ") + where +
                                     (confined ? std::string()
                                               : "; set one up with: zq_ext_chrome_setup install --browser " +
                                                     std::string(browser.name)));
}

// Under kFirstFileOnly only the first hit decides; under the other file rule the second is a
// fallback. For two hits where the first fails and the second works, the first rule fails with an
// explanation and the second passes with a warning; hits past the second never change the result.
bool Checker::Judge(const Browser& browser, const std::vector<Hit>& hits) {
  const LookupRule rule = registrations_.RuleOf(browser);
  if (rule == LookupRule::kFirstValueWins) return JudgeFirstValue(browser, hits);
  // Every file is checked, so that people learn which of them would work.
  std::vector<bool> works;
  for (const Hit& hit : hits) works.push_back(CheckHit(browser, hit));
  const bool second = hits.size() > 1 && works[1];
  if (rule == LookupRule::kFirstFileOnly) {
    if (!works[0] && second) {
      findings_.Add(Level::kFailure, "the per-user manifest " + hits[0].place.name +
                                         " fails and hides the machine-wide one, which this browser then never "
                                         "reads: fix or remove it");
    } else if (hits.size() > 1 && works[0]) {
      findings_.Add(Level::kNote, "the browser uses the per-user manifest; the machine-wide one is not read");
    }
    return works[0];
  }
  if (!works[0] && second) {
    findings_.Add(Level::kWarning, "the browser skips the failing per-user manifest and uses the machine-wide one");
  }
  return works[0] || second;
}

// Only the first value is checked. Each later hit is reported as hidden, a failure when a failing
// per-user value shadows a machine-wide one, or else as a note that it is not read.
bool Checker::JudgeFirstValue(const Browser& browser, const std::vector<Hit>& hits) {
  const Hit& first = hits.front();
  const bool works = CheckHit(browser, first);
  for (size_t i = 1; i < hits.size(); ++i) {
    if (!works && !first.place.machine_wide && hits[i].place.machine_wide) {
      findings_.Add(Level::kFailure, "the per-user " + first.place.name + " fails and hides the machine-wide " +
                                         hits[i].place.name +
                                         ", which this browser then never reads: fix or remove the per-user key "
                                         "(zq_ext_chrome_setup uninstall --browser " + browser.name + ")");
    } else {
      findings_.Add(Level::kNote, hits[i].place.name + " (" + hits[i].manifest +
                                      ") is not read: the browser stops at " + first.place.name);
    }
  }
  return works;
}

// The steps run in order, each stopping on failure: trust of the place, for registry places an
// absolute and existing manifest path, then reading, JSON, fields and host. CheckHost runs before
// `ok` is tested, so the host is still asked and reported when a field is wrong.
bool Checker::CheckHit(const Browser& browser, const Hit& hit) {
  const RegistrationPlace& place = hit.place;
  // The browser reads it all the same; what it reads is not this user's.
  if (!hit.trusted.ok()) {
    findings_.Add(Level::kFailure, hit.trusted.message() + ", so what the browser reads at " + place.name +
                                       " is not this user's to trust");
    return false;
  }
  if (!place.holds_manifest) {
    if (!IsAbsolutePath(hit.manifest, registrations_.path_style())) {
      findings_.Add(Level::kFailure, place.name + " names " + Quoted(hit.manifest) +
                                         ", which is not an absolute path: the browser refuses it");
      return false;
    }
    const EntryKind kind = files_.Kind(hit.manifest);
    // A folder counts as missing, because only a file can be a manifest.
    if (kind == EntryKind::kNone || kind == EntryKind::kFolder) {
      findings_.Add(Level::kFailure, place.name + " names the manifest " + hit.manifest + ", which does not exist");
      return false;
    }
    findings_.Add(Level::kOk, place.name + " names the manifest " + hit.manifest);
  }
  const std::optional<std::string> text = ReadManifest(hit);
  if (!text) return false;
  const ManifestReview review = ReviewManifest(browser.family, *text);
  const std::string what = place.holds_manifest
                               ? std::string(place.machine_wide ? "machine-wide" : "per-user") + " manifest " + hit.manifest
                               : "the manifest";
  if (!review.valid_json) {
    findings_.Add(Level::kFailure, what + " is not valid JSON: " + review.json_error);
    return false;
  }
  findings_.Add(Level::kOk, what + " is valid JSON");
  const bool ok =
      ReportManifestFields(findings_, browser.family, review, place.holds_manifest ? "the file name" : "the registry key");
  return CheckHost(browser, hit, review) && ok;
}

// For folder places a read failure is told apart: something that is not a file, or a broken link,
// versus a file that cannot be read.
std::optional<std::string> Checker::ReadManifest(const Hit& hit) {
  std::optional<std::string> text = files_.ReadFile(hit.manifest);
  if (text) return text;
  // A link is read through, as the browser does; one that leads nowhere
  // readable is no file.
  if (hit.place.holds_manifest && files_.Kind(hit.manifest) != EntryKind::kFile) {
    findings_.Add(Level::kFailure, "manifest " + hit.manifest + " is not a file (or is a broken link)");
  } else {
    findings_.Add(Level::kFailure, "cannot read the manifest " + hit.manifest);
  }
  return std::nullopt;
}

bool Checker::CheckHost(const Browser& browser, const Hit& hit, const ManifestReview& review) {
  // An empty "path" fails before FindHost, so no host is probed for it.
  if (review.path.empty()) {
    findings_.Add(Level::kFailure, "it names no host (\"path\")");
    return false;
  }
  const HostFile host = registrations_.FindHost(hit.manifest, review.path);
  findings_.Add(host.ok ? Level::kOk : Level::kFailure, host.finding);
  if (!host.ok) return false;
  auto known = answers_.find(host.path);
  // The first ask for a host path builds the browser's arguments plus any extra ones and stores
  // the answer; later hits on the same path reuse it, so the host is started once.
  if (known == answers_.end()) {
    std::vector<std::string> arguments = BrowserArguments(browser.family, hit.manifest, review.ids);
    for (const std::string& extra : registrations_.ExtraArguments(browser.family)) arguments.push_back(extra);
    known = answers_.emplace(host.path, probe_.Ask(host.path, arguments, kAnswerTimeoutMs)).first;
  }
  ReportHostAnswer(findings_, known->second);
  return known->second.answered;
}

// "Result: ..." as the system can tell: where browsers are found, the host
// works when any found browser reaches it; where they are not, when every
// browser does.
int PrintResult(bool finds_browsers, const std::string& working, const std::string& failing) {
  // With browsers found, at least one working browser is enough. Otherwise any failing browser
  // fails the run: finds_browsers false with failing "Firefox" prints "the host does not work with
  // Firefox." and returns kFailure.
  if (finds_browsers ? working.empty() : !failing.empty()) {
    std::cout << (finds_browsers ? "Result: no browser can start the host.\n"
                                 : "Result: the host does not work with " + failing + ".\n");
    return kFailure;
  }
  std::cout << (finds_browsers ? "Result: the host works with " + working + ".\n"
                               : std::string("Result: the host works with every browser checked.\n"));
  return kSuccess;
}

}  // namespace

int RunCheckCommand(SetupSystem& system, const std::vector<std::string>& arguments) {
  // Option errors print the usage and return before anything is checked.
  const ParsedOptions parsed = ParseSetupOptions(arguments, kBrowserOption, system.registrations.path_style());
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kCheckUsage);
  Findings findings(system.colour);
  Checker checker(system, findings);
  std::string working, failing;
  for (const Browser* browser : ChosenBrowsers(parsed.options)) {
    // A browser counts as named whenever any --browser option was given, which turns off the
    // presence-based skip.
    const std::optional<bool> works = checker.CheckBrowser(*browser, !parsed.options.browsers.empty());
    if (!works) continue;
    // nullopt was skipped above, so each browser checked lands in exactly one list, by label.
    std::string& list = *works ? working : failing;
    list += (list.empty() ? "" : ", ") + std::string(browser->label);
  }
  const bool finds_browsers = system.registrations.FindsBrowsers();
  // Only a system that can find browsers reports finding none; elsewhere every browser is checked.
  if (finds_browsers && !checker.any_checked()) {
    findings.Heading("No browser found (looked for " + BrowserNames() + ").");
  }
  // The optional shared check runs after all browsers, so its findings come before the result
  // line.
  if (system.check_shared) system.check_shared(findings);
  return PrintResult(finds_browsers, working, failing);
}

}  // namespace zq
