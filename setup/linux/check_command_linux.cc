/*
 * Reports, for each browser named or for all known browsers, whether it can start a host that
 * answers, then what the host shares with the download manager. Checker::CheckBrowser collects the
 * browser's candidate manifests, per-user before machine-wide, and passes each existing one to
 * CheckManifest: read, JSON review, field report, host path test, and finally a query through Ask,
 * whose answers are cached by host path. CheckBrowser then applies the family's precedence between
 * the two files. RunCheckCommand succeeds when at least one browser reaches an answering host; the
 * shared findings never change the result.
 */
#include "setup/check_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "base/utf16.h"
#include "platform/platform.h"
#include "policy/bho_folder.h"
#include "setup/linux/browser_folders.h"
#include "setup/check_findings.h"
#include "setup/host_probe.h"
#include "setup/manifest.h"
#include "setup/linux/manifest_files.h"
#include "setup/reports_command.h"
#include "setup/linux/setup_environment.h"
#include "setup/setup_options.h"

namespace zq {
namespace {

// How long AskHost waits for one host's answer, in milliseconds.
constexpr int kAnswerTimeoutMs = 5000;

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

class Checker {
 public:
  // The environment is read once from the process and shared by every browser checked.
  explicit Checker(Findings& findings) : findings_(findings), environment_(SetupEnvironment::FromProcess()) {}

  // Prints the browser's findings; true when it can reach a host that answers.
  bool CheckBrowser(const Browser& browser, bool named);
  // True once any browser passed the filter at the start of CheckBrowser.
  bool any_found() const { return any_found_; }

 private:
  struct Candidate {
    std::string file;
    const char* scope;  // "per-user" or "machine-wide"
  };
  // Prints the findings of one manifest file; true when the browser accepts
  // it and its host answers.
  bool CheckManifest(const Browser& browser, const Candidate& candidate);
  HostAnswer Ask(const Browser& browser, const std::string& file, const std::string& host,
                 const std::vector<std::string>& ids);

  Findings& findings_;
  SetupEnvironment environment_;
  // Keyed by host path only, so a host named by several manifests is started once, and later
  // manifests reuse the answer to the first one's arguments.
  std::map<std::string, HostAnswer> answers_;
  bool any_found_ = false;
};

bool Checker::CheckBrowser(const Browser& browser, bool named) {
  const BrowserPresence presence = FindPresence(browser, environment_);
  const ManifestLocation user = UserLocation(browser, environment_);
  const std::optional<ManifestLocation> system = SystemLocation(browser, environment_);
  std::vector<Candidate> candidates;
  // The per-user file goes first. Where both exist, index 0 of `present` and `works` is the
  // per-user one, which the precedence rules below depend on.
  if (!user.anchor.empty()) candidates.push_back({user.File(), "per-user"});
  if (system) candidates.push_back({system->File(), "machine-wide"});
  bool folder_present = false;
  for (const Candidate& candidate : candidates) {
    // An existing manifest folder also counts as a sign that the browser is there.
    folder_present = folder_present || IsFolder(candidate.file.substr(0, candidate.file.rfind('/')));
  }
  // A browser that was not named and shows no sign at all is skipped silently; a named browser is
  // always reported.
  if (!named && !presence.found() && !folder_present) return false;
  any_found_ = true;

  std::string heading = std::string(browser.label) + " (" + browser.name + ")";
  if (!presence.program.empty()) {
    heading += ": " + presence.program;
  } else if (!presence.config_folder.empty()) {
    heading += ": " + presence.config_folder;
  } else if (!presence.sandbox.empty()) {
    heading += ": " + presence.sandbox;
  } else {
    heading += ": program not found";
  }
  findings_.Heading(heading);
  if (!presence.sandbox.empty()) {
    // A snap that reaches hosts through the portal is only noted. Any other sandbox is a failure,
    // or just a warning when a native copy is installed too.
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

  std::vector<const Candidate*> present;
  std::vector<bool> works;
  for (const Candidate& candidate : candidates) {
    // Exists does not follow links, so a broken link is still examined and reported as broken.
    if (!Exists(candidate.file)) continue;
    present.push_back(&candidate);
    works.push_back(CheckManifest(browser, candidate));
  }
  if (present.empty()) {
    std::string where;
    for (const Candidate& candidate : candidates) {
      where += (where.empty() ? "" : " or ") + candidate.file.substr(0, candidate.file.rfind('/'));
    }
    // Lists the missing folders, e.g. "no manifest in A or B", followed by the install command for
    // this browser.
    findings_.Add(Level::kFailure, "no manifest in " + where + "; set one up with: zq_ext_chrome_setup install --browser " +
                                       browser.name);
    return false;
  }
  // For the Chromium family only the first existing file counts, so a broken per-user file decides
  // the result even when the machine-wide one works.
  if (browser.family == BrowserFamily::kChromium) {
    // The first file that exists is the only one read.
    if (!works[0] && present.size() > 1 && works[1]) {
      findings_.Add(Level::kFailure, "the per-user manifest " + present[0]->file +
                                         " fails and hides the machine-wide one, which this browser then never "
                                         "reads: fix or remove it");
    } else if (present.size() > 1 && works[0]) {
      findings_.Add(Level::kNote, "the browser uses the per-user manifest; the machine-wide one is not read");
    }
    return works[0];
  }
  // Other families fall back to the machine-wide file, so either file working is enough.
  if (!works[0] && present.size() > 1 && works[1]) {
    findings_.Add(Level::kWarning, "the browser skips the failing per-user manifest and uses the machine-wide one");
  }
  return works[0] || (works.size() > 1 && works[1]);
}

bool Checker::CheckManifest(const Browser& browser, const Candidate& candidate) {
  const std::string& file = candidate.file;
  std::string text;
  if (!ReadRegularFile(file, text)) {
    // A link is read through, as the browser does.
    struct stat status;
    // stat follows the link; a target that is missing or not a regular file fails here.
    if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
      findings_.Add(Level::kFailure, "manifest " + file + " is not a file (or is a broken link)");
      return false;
    }
    char real[PATH_MAX];
    // The link is resolved and its target read; errno then explains a failed read.
    if (realpath(file.c_str(), real) == nullptr || !ReadRegularFile(real, text)) {
      findings_.Add(Level::kFailure, "cannot read the manifest " + file + ": " + std::strerror(errno));
      return false;
    }
  }
  const ManifestReview review = ReviewManifest(browser.family, text);
  if (!review.valid_json) {
    findings_.Add(Level::kFailure, std::string(candidate.scope) + " manifest " + file +
                                       " is not valid JSON: " + review.json_error);
    return false;
  }
  findings_.Add(Level::kOk, std::string(candidate.scope) + " manifest " + file + " is valid JSON");
  // Field problems do not stop the host check; they only make the final result false.
  bool ok = ReportManifestFields(findings_, browser.family, review, "the file name");
  bool host_ok = false;
  if (review.path.empty()) {
    findings_.Add(Level::kFailure, "it names no host (\"path\")");
  } else if (review.path.front() != '/') {
    findings_.Add(Level::kFailure, "its host path " + Quoted(review.path) + " is not absolute");
  } else {
    struct stat status;
    if (stat(review.path.c_str(), &status) != 0) {
      findings_.Add(Level::kFailure, "its host " + review.path + " does not exist");
    } else if (!S_ISREG(status.st_mode) || access(review.path.c_str(), X_OK) != 0) {
      findings_.Add(Level::kFailure, "its host " + review.path + " is not an executable file");
    } else {
      findings_.Add(Level::kOk, "its host " + review.path + " is an absolute path to an executable");
      host_ok = true;
    }
  }
  // The host is asked only when its path passed all the tests above.
  if (!host_ok) return false;
  const HostAnswer answer = Ask(browser, file, review.path, review.ids);
  ReportHostAnswer(findings_, answer);
  return ok && answer.answered;
}

HostAnswer Checker::Ask(const Browser& browser, const std::string& file, const std::string& host,
                        const std::vector<std::string>& ids) {
  const auto known = answers_.find(host);
  // A host already asked is not started again.
  if (known != answers_.end()) return known->second;
  return answers_[host] = AskHost(host, BrowserArguments(browser.family, file, ids), kAnswerTimeoutMs);
}

// What the host shares with the download manager, and its crash reports.
void CheckShared(Platform& platform, Findings& findings) {
  findings.Heading("Shared with the download manager");
  // A missing BHO folder is only a warning, since the host runs with default settings without it.
  const std::string bho = WideToUtf8(GetBhoFolder(platform));
  if (bho.empty()) {
    findings.Add(Level::kWarning, "there is no BHO folder: HOME and XDG_DATA_HOME name no data folder");
  } else if (IsFolder(bho)) {
    findings.Add(Level::kOk, "BHO folder " + bho);
  } else {
    findings.Add(Level::kWarning, "no BHO folder " + bho +
                                      " (the download manager makes it; the host works without it, with its default "
                                      "settings)");
  }
  const std::optional<std::string> class_id = platform.automation.ClassIdFromProgId(u"QuorrelAgent.Agent");
  if (!class_id) {
    findings.Add(Level::kWarning,
                 "no download manager agent registered (QuorrelAgent.Agent in " + platform.folders.SystemRoot() +
                     "/etc/quorrel/registry/HKCR.ini); the host works without it, with no downloads handed over");
  } else {
    // The library path is read only for the message; the load test below goes through the class
    // id.
    const std::string library =
        platform.registry.ReadString(RegistryHive::kClassesRoot, "CLSID\\" + *class_id + "\\InprocServer32", "")
            .value_or("");
    // CreateInstance is bracketed by Initialize and Uninitialize, and only its success or failure
    // is kept.
    platform.automation.Initialize();
    const bool loads = platform.automation.CreateInstance(*class_id) != nullptr;
    platform.automation.Uninitialize();
    if (loads) {
      findings.Add(Level::kOk, "download manager agent " + *class_id + ": " + library + " loads");
    } else {
      findings.Add(Level::kWarning, "download manager agent " + *class_id + " is registered, but " +
                                        (library.empty() ? std::string("names no library") : library + " does not load") +
                                        "; the host works without it, with no downloads handed over");
    }
  }
  const std::string folder = CrashReportFolder();
  const std::optional<std::vector<CrashReport>> reports = ListCrashReports(folder);
  // The front report is reported as the newest one. When the folder cannot be listed (nullopt),
  // nothing is reported.
  if (reports && !reports->empty()) {
    findings.Add(Level::kNote, "newest crash report: " + folder + "/" + reports->front().name + " (" +
                                   CrashReportTime(reports->front().name) +
                                   "); print it with: zq_ext_chrome_setup reports --show 1");
  } else if (reports) {
    findings.Add(Level::kOk, "no crash reports");
  }
}

}  // namespace

int RunCheckCommand(Platform& platform, const std::vector<std::string>& arguments) {
  const ParsedOptions parsed = ParseSetupOptions(arguments, kBrowserOption, PathStyle::kPosix);
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kCheckUsage);
  const SetupOptions* options = &parsed.options;
  const char* term = std::getenv("TERM");
  // Colour only when stdout is a terminal, NO_COLOR is unset, and TERM is set to something other
  // than "dumb".
  Findings findings(isatty(STDOUT_FILENO) && std::getenv("NO_COLOR") == nullptr && term &&
                    std::strcmp(term, "dumb") != 0);
  Checker checker(findings);
  std::string working;
  const bool named = !options->browsers.empty();
  // Named browsers are checked in the order given.
  std::vector<const Browser*> chosen = options->browsers;
  if (!named) {
    for (const Browser& browser : AllBrowsers()) chosen.push_back(&browser);
  }
  for (const Browser* browser : chosen) {
    // The labels of the working browsers are joined with commas for the result line.
    if (checker.CheckBrowser(*browser, named)) working += (working.empty() ? "" : ", ") + std::string(browser->label);
  }
  if (!checker.any_found()) {
    findings.Heading("No browser found (looked for " + BrowserNames() + ").");
  }
  // Runs in every case, but does not change the exit code.
  CheckShared(platform, findings);
  if (working.empty()) {
    std::cout << "Result: no browser can start the host.\n";
    return kFailure;
  }
  std::cout << "Result: the host works with " << working << ".\n";
  return kSuccess;
}

}  // namespace zq
