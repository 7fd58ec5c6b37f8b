/*
 * Runs the Linux install and uninstall commands for host manifests. Install parses and completes
 * the options and checks the home folder for a per-user setup. It then walks the chosen browsers,
 * deciding for each whether to skip it, fail, reuse a file already planned or in place, or plan a
 * new write. Nothing is written until every browser has passed; then all planned manifests go out
 * in one WriteManifests call. Uninstall removes each manifest file at most once, and only one that
 * ReviewManifest recognises as written by setup.
 */
#include "setup/install_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "setup/linux/browser_folders.h"
#include "setup/manifest.h"
#include "setup/linux/manifest_files.h"
#include "setup/linux/setup_environment.h"
#include "setup/setup_messages.h"
#include "setup/setup_options.h"

namespace zq {
namespace {

// The machine-wide location can be absent for a browser, so --system may yield nullopt.
std::optional<ManifestLocation> Where(const Browser& browser, const SetupEnvironment& environment, bool system) {
  if (system) return SystemLocation(browser, environment);
  return UserLocation(browser, environment);
}

// An empty home means there is no user to set up, so per-user commands stop here.
bool HomeIsSet(const SetupEnvironment& environment) {
  if (!environment.home.empty()) return true;
  std::cerr << "zq_ext_chrome_setup: HOME is not an absolute path, so there is no user to set up (use --system for "
               "every user)\n";
  return false;
}

// Files written as root into another user's home would be theirs to use but
// not to change, and `sudo -E` keeps the caller's HOME: refuse a home that
// is not the effective user's.
bool HomeIsOurs(const SetupEnvironment& environment) {
  // stat follows links, so a home that is a link to a folder owned by this user passes.
  struct stat status;
  if (stat(environment.home.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    std::cerr << "zq_ext_chrome_setup: the home folder " << environment.home << " does not exist\n";
    return false;
  }
  if (status.st_uid != geteuid()) {
    std::cerr << "zq_ext_chrome_setup: the home folder " << environment.home << " belongs to user " << status.st_uid
              << ", not to this one (" << geteuid()
              << "): run the command as that user, without sudo, or use --system for every user\n";
    return false;
  }
  const char* sudo_user = std::getenv("SUDO_USER");
  // Running as root with SUDO_USER naming another user only prints a note; the command still goes
  // on for root's home.
  if (geteuid() == 0 && sudo_user != nullptr && *sudo_user != '\0' && std::strcmp(sudo_user, "root") != 0) {
    std::cout << "Note: running under sudo, so this sets up root's browsers in " << environment.home << ", not "
              << sudo_user << "'s; run it without sudo for " << sudo_user << ", or with --system for every user.\n";
  }
  return true;
}

bool IsExecutableFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The text at `path`, following a link; nullopt when there is none.
std::optional<std::string> ReadAny(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // Open and stream failures both give nullopt. An empty file does too, since inserting no
  // characters sets the failbit, so it never matches the planned text.
  if (!in || !(content << in.rdbuf())) return std::nullopt;
  return content.str();
}

bool Exists(const std::string& path) {
  struct stat status;
  // lstat counts a dangling link as existing, so such a link is never overwritten silently.
  return lstat(path.c_str(), &status) == 0;
}

// The other browsers that read the same file, for "also read by ...".
std::string SharedWith(const Browser& browser, const SetupEnvironment& environment, bool system,
                       const std::vector<const Browser*>& chosen) {
  const std::optional<ManifestLocation> mine = Where(browser, environment, system);
  std::vector<std::string> others;
  for (const Browser& other : AllBrowsers()) {
    // Browsers chosen for this run are skipped because they report their own removal.
    if (&other == &browser || std::find(chosen.begin(), chosen.end(), &other) != chosen.end()) continue;
    const std::optional<ManifestLocation> theirs = Where(other, environment, system);
    if (theirs && mine && theirs->File() == mine->File()) others.push_back(other.label);
  }
  return ReadByOthersToo(others);
}

}  // namespace

int RunInstallCommand(Platform& platform, const std::vector<std::string>& arguments) {
  ParsedOptions parsed =
      ParseSetupOptions(arguments, kBrowserOption | kSystemOption | kInstallOptions, PathStyle::kPosix);
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kInstallUsage);
  SetupOptions& options = parsed.options;
  const std::string program_folder = ProgramFolder(platform.processes);
  // The default host is zq_ext_chrome next to this program, checked with IsExecutableFile, and the
  // defaults file is read from the same folder.
  const Refusal refusal = CompleteInstallOptions(platform.files, program_folder + "/zq_ext_chrome", IsExecutableFile,
                                                 "executable ", program_folder + "/" + kDefaultsFileName, options);
  if (!refusal.status.ok()) {
    std::cerr << "zq_ext_chrome_setup: " << refusal.status.message() << "\n";
    return refusal.exit_status;
  }
  const std::string& host = options.host;
  const SetupEnvironment environment = SetupEnvironment::FromProcess();
  // --system skips both home checks. Per-user setup needs HOME set and owned by the effective
  // user.
  if (!options.system && !(HomeIsSet(environment) && HomeIsOurs(environment))) return kFailure;

  const bool named = !options.browsers.empty();
  Messages messages;
  std::vector<ManifestWrite> writes;
  std::string not_found;
  bool failed = false;
  // The command fails with no writes when this stays zero.
  int ready = 0;  // manifests written or already in place
  for (const Browser* browser : ChosenBrowsers(options)) {
    const std::string label = browser->label;
    const BrowserPresence presence = FindPresence(*browser, environment);
    // A browser that was asked for by name and cannot be set up fails the
    // whole command; one that was merely looked for is skipped.
    auto skip = [&](const std::string& why) {
      if (named) {
        messages.Complain(label + ": " + why);
        failed = true;
      } else {
        messages.Say(label + ": " + why);
      }
    };
    // Browsers only looked for and not found are listed once at the end instead of each getting a
    // message.
    if (!named && !presence.found()) {
      not_found += (not_found.empty() ? "" : ", ") + std::string(browser->name);
      continue;
    }
    const std::optional<ManifestLocation> location = Where(*browser, environment, options.system);
    if (!location) {
      skip("no standard machine-wide location is known; set it up per user, without --system");
      continue;
    }
    // Only a Snap install whose browser SnapUsesPortal accepts can reach a host. For example,
    // sandbox "a Snap (x)" with no native program gives portal true.
    const bool portal = !presence.native() && presence.sandbox.find("Snap") != std::string::npos &&
                        SnapUsesPortal(*browser);
    if (!presence.native() && !presence.sandbox.empty() && !portal) {
      skip("installed only as " + presence.sandbox +
           ", which cannot start a host outside its sandbox: no manifest written");
      continue;
    }
    const std::vector<std::string>& ids = options.Ids(browser->family);
    if (ids.empty()) {
      skip("no " + IdOption(browser->family) + " to allow: skipped");
      continue;
    }
    // A hidden profile is a failure even for a browser that was not named: skip() is bypassed
    // here.
    if (!options.system) {
      const std::string profile = HiddenProfileFolder(*browser, environment);
      if (!profile.empty()) {
        messages.Complain(label + ": keeps its profile in " + profile + ", and creating " + environment.home +
                          "/.mozilla (the only place where it reads a user's manifest) would make it start with a "
                          "new, empty profile there: not written; use --system instead");
        failed = true;
        continue;
      }
    }
    const std::string file = location->File();
    const std::string text = ManifestText(browser->family, host, ids);
    bool planned = false;
    // Browsers sharing one manifest file get a single write. The first browser's text is kept, and
    // later ones just count as ready.
    for (const ManifestWrite& write : writes) planned = planned || write.location.File() == file;
    std::string existing;
    if (planned) {
      messages.Say(label + ": " + file + " (shared)");
      ++ready;
      continue;
    }
    // An identical file counts as ready without a write. Otherwise only a regular file that
    // ReviewManifest recognises as written by setup may be replaced.
    if (Exists(file)) {
      const std::optional<std::string> current = ReadAny(file);
      if (current && *current == text) {
        messages.Say(label + ": " + file + " is already set up");
        ++ready;
        continue;
      }
      if (!ReadRegularFile(file, existing) || !ReviewManifest(browser->family, existing).WrittenBySetup(
                                                    browser->family, existing)) {
        messages.Complain(label + ": " + file +
                          " exists and was not written by zq_ext_chrome_setup: left as it is; move it away to "
                          "replace it");
        // A foreign file fails the whole command whether or not the browser was named.
        failed = true;
        continue;
      }
    }
    writes.push_back({*location, text});
    ++ready;
    std::string line = label + ": " + file;
    // This is reached for an absent browser only when it was named.
    if (!presence.found()) line += " (the browser was not found; written as asked)";
    messages.Say(line);
    if (portal) {
      messages.Say(label + ": installed as " + presence.sandbox +
                   ", it reaches the host through the desktop portal, which asks once before starting it");
    } else if (!presence.sandbox.empty()) {
      messages.Say(label + ": also installed as " + presence.sandbox +
                   ", which cannot start a host outside its sandbox; the manifest serves the native one");
    }
  }
  if (!not_found.empty()) messages.Say("Not found: " + not_found + ".");
  // Because all writes happen after the loop, any failure leaves every manifest untouched.
  if (failed) {
    messages.Print();
    std::cerr << "zq_ext_chrome_setup: nothing was written\n";
    return kFailure;
  }
  // Reports "found" when some browsers were missing, and "could be set up" when all were found but
  // skipped.
  if (ready == 0) {
    messages.Print();
    std::cerr << "zq_ext_chrome_setup: no browser " << (not_found.empty() ? "could be set up" : "found")
              << "; name one with --browser NAME (" << BrowserNames() << ")\n";
    return kFailure;
  }
  if (!WriteManifests(writes)) {
    std::cerr << "zq_ext_chrome_setup: nothing was written\n";
    return kFailure;
  }
  // Messages print only after a successful write, so the file lines describe what exists.
  messages.Print();
  std::cout << "Host: " << host << "\n";
  return kSuccess;
}

int RunUninstallCommand(Platform&, const std::vector<std::string>& arguments) {
  const ParsedOptions parsed = ParseSetupOptions(arguments, kBrowserOption | kSystemOption, PathStyle::kPosix);
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kUninstallUsage);
  const SetupOptions* options = &parsed.options;
  const SetupEnvironment environment = SetupEnvironment::FromProcess();
  // Removing needs only a HOME, not one owned by this user.
  if (!options->system && !HomeIsSet(environment)) return kFailure;
  const bool named = !options->browsers.empty();
  const std::vector<const Browser*> chosen = ChosenBrowsers(*options);
  Messages messages;
  std::vector<std::string> done;
  int status = kSuccess;
  for (const Browser* browser : chosen) {
    const std::string label = browser->label;
    const std::optional<ManifestLocation> location = Where(*browser, environment, options->system);
    if (!location) {
      if (named) messages.Say(label + ": no machine-wide location is known, so there is nothing to remove");
      continue;
    }
    const std::string file = location->File();
    // A file shared by several browsers is judged and removed once, by the first of them.
    if (std::find(done.begin(), done.end(), file) != done.end()) continue;
    done.push_back(file);
    if (!Exists(file)) {
      if (named) messages.Say(label + ": nothing to remove in " + location->Folder());
      continue;
    }
    std::string text;
    // A foreign or changed file is left with a message but does not fail the command.
    if (!ReadRegularFile(file, text) ||
        !ReviewManifest(browser->family, text).WrittenBySetup(browser->family, text)) {
      messages.Say(label + ": " + file + " was not written by zq_ext_chrome_setup (or was changed since): left as it is");
      continue;
    }
    // A failed removal makes the exit status a failure but still lets the other browsers be
    // processed.
    if (!RemoveManifest(*location)) {
      status = kFailure;
      continue;
    }
    // SharedWith names unchosen browsers that read the same file, since they lose it too.
    messages.Say(label + ": removed " + file + SharedWith(*browser, environment, options->system, chosen));
  }
  // With nothing said at all, one line still confirms there was nothing to remove.
  if (messages.empty()) messages.Say("Nothing to remove.");
  messages.Print();
  return status;
}

}  // namespace zq
