// check on Windows: each browser's registry lookup as the browser does it
// (per user, then the machine's 32-bit view, then its 64-bit view; in each,
// the vendors in the browser's order; the first value found wins), the
// manifest it names, and the host that manifest names.
#include <filesystem>
#include <iostream>
#include <map>

#include "setup/browsers.h"
#include "setup/check_command.h"
#include "setup/check_findings.h"
#include "setup/manifest.h"
#include "setup/win/manifest_files_win.h"
#include "setup/win/registration_win.h"
#include "setup/setup_options.h"

namespace zq {
namespace {

// How long AskHost may wait for a host's answer, in milliseconds.
constexpr int kAnswerTimeoutMs = 5000;

// One registry value that names a manifest: the view it was found in, the key's name and the text
// it holds.
struct Hit {
  RegistryView view;
  std::string name;      // the key, as regedit shows it
  std::string manifest;  // its value
};

// Checks one browser after another into a shared Findings, keeping the host answers it has already
// got.
class Checker {
 public:
  explicit Checker(Findings& findings) : findings_(findings) {}

  // Prints the browser's findings; true when the key it reads first names
  // a valid manifest whose host answers.
  bool CheckBrowser(const Browser& browser);

 private:
  bool CheckHit(const Browser& browser, const Hit& hit);

  Findings& findings_;
  // Answers keyed by host path, so a host named by several browsers is started and asked once per
  // run, with the first browser's arguments.
  std::map<std::string, HostAnswer> answers_;
};

bool Checker::CheckBrowser(const Browser& browser) {
  findings_.Heading(std::string(browser.label) + " (" + browser.name + ")");
  std::vector<Hit> hits;
  std::string looked;
  // Every view and vendor is read, not just up to the first hit, so keys the browser passes over
  // can be reported too.
  for (const RegistryView view : LookupOrder()) {
    for (const char* const* vendor = browser.registry_lookup; *vendor != nullptr; ++vendor) {
      const std::string name = RegistrationName(view, *vendor);
      const Registration registration = ReadRegistration(view, *vendor);
      // Collects each key name tried, for the message when none holds a manifest.
      looked += (looked.empty() ? "" : ", ") + name;
      if (registration.manifest) {
        hits.push_back({view, name, *registration.manifest});
      } else if (registration.wrong_type) {
        findings_.Add(Level::kWarning, name + " holds no text value, so the browser passes over it");
      }
    }
  }
  if (hits.empty()) {
    findings_.Add(Level::kFailure, "no registration: none of " + looked +
                                       "; set one up with: zq_ext_chrome_setup install --browser " + browser.name);
    return false;
  }
  // Only the first hit is checked in depth: the lookup order puts first the key the browser reads.
  const bool works = CheckHit(browser, hits.front());
  for (size_t i = 1; i < hits.size(); ++i) {
    // A failing per-user key that hides a machine-wide one is a failure with a remedy; each other
    // later hit is only a note.
    if (!works && hits.front().view == RegistryView::kUser && hits[i].view != RegistryView::kUser) {
      findings_.Add(Level::kFailure, "the per-user " + hits.front().name + " fails and hides the machine-wide " +
                                         hits[i].name +
                                         ", which this browser then never reads: fix or remove the per-user key "
                                         "(zq_ext_chrome_setup uninstall --browser " + browser.name + ")");
    } else {
      findings_.Add(Level::kNote, hits[i].name + " (" + hits[i].manifest + ") is not read: the browser stops at " +
                                      hits.front().name);
    }
  }
  return works;
}

bool Checker::CheckHit(const Browser& browser, const Hit& hit) {
  // u8path reads the registry text as UTF-8, so non-ASCII paths keep their characters as a Windows
  // path.
  const std::filesystem::path manifest_path = std::filesystem::u8path(hit.manifest);
  // A relative manifest path is refused by the browser, so the check stops here as the browser
  // would.
  if (!manifest_path.is_absolute()) {
    findings_.Add(Level::kFailure, hit.name + " names " + Quoted(hit.manifest) +
                                       ", which is not an absolute path: the browser refuses it");
    return false;
  }
  if (!IsFile(hit.manifest)) {
    findings_.Add(Level::kFailure, hit.name + " names the manifest " + hit.manifest + ", which does not exist");
    return false;
  }
  findings_.Add(Level::kOk, hit.name + " names the manifest " + hit.manifest);
  const std::optional<std::string> text = ReadFileText(hit.manifest);
  if (!text) {
    findings_.Add(Level::kFailure, "cannot read the manifest " + hit.manifest);
    return false;
  }
  const ManifestReview review = ReviewManifest(browser.family, *text);
  if (!review.valid_json) {
    findings_.Add(Level::kFailure, "the manifest is not valid JSON: " + review.json_error);
    return false;
  }
  findings_.Add(Level::kOk, "the manifest is valid JSON");
  // Field problems are reported but do not stop the check; ok joins the result only at the end, so
  // the host is still probed.
  const bool ok = ReportManifestFields(findings_, browser.family, review, "the registry key");
  if (review.path.empty()) {
    findings_.Add(Level::kFailure, "it names no host (\"path\")");
    return false;
  }
  // A relative host path is read from the manifest's folder.
  std::filesystem::path host_path = std::filesystem::u8path(review.path);
  if (!host_path.is_absolute()) host_path = manifest_path.parent_path() / host_path;
  // make_preferred turns forward slashes into backslashes, so the printed path and the cache key
  // take one spelling.
  const std::string host = host_path.make_preferred().u8string();
  if (!IsFile(host)) {
    findings_.Add(Level::kFailure, "its host " + host + " does not exist");
    return false;
  }
  findings_.Add(Level::kOk, "its host " + host + " exists");
  // A host already asked for an earlier browser reuses that answer.
  auto known = answers_.find(host);
  if (known == answers_.end()) {
    std::vector<std::string> arguments = BrowserArguments(browser.family, hit.manifest, review.ids);
    // What a Chromium browser adds on Windows; 0 when no window asks.
    if (browser.family == BrowserFamily::kChromium) arguments.push_back("--parent-window=0");
    known = answers_.emplace(host, AskHost(host, arguments, kAnswerTimeoutMs)).first;
  }
  ReportHostAnswer(findings_, known->second);
  // True only when the manifest's fields passed and the host answered.
  return ok && known->second.answered;
}

}  // namespace

// Takes only --browser, under Windows path rules; exits kFailure naming each browser that failed,
// otherwise kSuccess.
int RunCheckCommand(Platform& platform, const std::vector<std::string>& arguments) {
  const ParsedOptions parsed = ParseSetupOptions(arguments, kBrowserOption, PathStyle::kWindows);
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kCheckUsage);
  const SetupOptions* options = &parsed.options;
  Findings findings(false);
  Checker checker(findings);
  std::string failing;
  for (const Browser* browser : ChosenBrowsers(*options)) {
    // Every chosen browser is checked even after one fails, so the result names them all.
    if (!checker.CheckBrowser(*browser)) failing += (failing.empty() ? "" : ", ") + std::string(browser->label);
  }
  if (!failing.empty()) {
    std::cout << "Result: the host does not work with " << failing << ".\n";
    return kFailure;
  }
  std::cout << "Result: the host works with every browser checked.\n";
  return kSuccess;
}

}  // namespace zq
