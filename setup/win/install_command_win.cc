// install and uninstall on Windows: the manifests beside the host, and each
// browser's registry key naming them. There is no reliable test of whether
// a browser is installed (per-user installs leave no trace in HKLM, portable
// ones none at all), so without --browser every browser in the table is
// registered; the keys cost nothing where no browser reads them.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "setup/browsers.h"
#include "setup/install_command.h"
#include "setup/manifest.h"
#include "setup/win/manifest_files_win.h"
#include "setup/win/registration_win.h"
#include "setup/setup_messages.h"
#include "setup/setup_options.h"

namespace zq {
namespace {

// The manifest of `family` in the host's folder.
std::string ManifestBeside(const std::string& host, BrowserFamily family) {
  const size_t slash = host.find_last_of("\\/");
  return host.substr(0, slash == std::string::npos ? 0 : slash + 1) + kHostName +
         (family == BrowserFamily::kChromium ? ".chromium.json" : ".firefox.json");
}

// A file the setup program wrote, unchanged since.
bool IsOurs(const std::string& path) {
  // A file that cannot be read counts as not ours, so callers leave it alone. It is ours when
  // either family's review says setup wrote it, so a Gecko manifest under a Chromium key still
  // counts.
  const std::optional<std::string> text = ReadFileText(path);
  if (!text) return false;
  for (const BrowserFamily family : {BrowserFamily::kChromium, BrowserFamily::kGecko}) {
    if (ReviewManifest(family, *text).WrittenBySetup(family, *text)) return true;
  }
  return false;
}

// The other browsers that read the key of `vendor`, for "(... read it too)".
std::string SharedWith(const Browser& browser, const std::string& vendor, const std::vector<const Browser*>& chosen) {
  std::vector<std::string> others;
  for (const Browser& other : AllBrowsers()) {
    // Skips the browser itself and every browser also being handled in this run, so the note names
    // only browsers left out whose lookup list contains this vendor.
    if (&other == &browser || std::find(chosen.begin(), chosen.end(), &other) != chosen.end()) continue;
    for (const char* const* read = other.registry_lookup; *read != nullptr; ++read) {
      if (vendor == *read) others.push_back(other.label);
    }
  }
  return ReadByOthersToo(others);
}

// Adapts IsFile to the host check that CompleteInstallOptions takes.
bool IsHostFile(const std::string& path) { return IsFile(path); }

const char* const kAdministratorHint = " (machine-wide registration needs an administrator)";

}  // namespace

// Plans everything before any write: one manifest per family, one key per vendor, and it refuses
// files or keys that setup did not write. Then the manifests are written all or nothing, then the
// keys; if a key fails, the earlier keys are put back and newly created manifests are removed.
// Returns kFailure when anything was refused, when a named browser was skipped, or when no key was
// planned.
int RunInstallCommand(Platform& platform, const std::vector<std::string>& arguments) {
  ParsedOptions parsed =
      ParseSetupOptions(arguments, kBrowserOption | kSystemOption | kInstallOptions, PathStyle::kWindows);
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kInstallUsage);
  const SetupOptions& options = parsed.options;
  const std::string program_folder = ProgramFolder(platform.processes);
  const Refusal refusal = CompleteInstallOptions(platform.files, program_folder + "\\zq_ext_chrome.exe", IsHostFile, "",
                                                 program_folder + "\\" + kDefaultsFileName, parsed.options);
  if (!refusal.status.ok()) {
    std::cerr << "zq_ext_chrome_setup: " << refusal.status.message() << "\n";
    return refusal.exit_status;
  }
  // The manifests and the registry name the host as Windows spells it.
  const std::string host = std::filesystem::u8path(options.host).make_preferred().u8string();
  const RegistryView view = WrittenView(options.system);
  // Browsers named with --browser turn their problems into errors; without it each browser of the
  // table is tried, and a missing id is only a note.
  const bool named = !options.browsers.empty();

  // `before` is the key as it stood, kept so that a later failed write can put it back.
  struct KeyWrite {
    std::string vendor;
    std::string manifest;
    Registration before;
  };
  Messages messages;
  std::vector<FileWrite> files;
  std::vector<std::string> planned;  // manifests written or already right
  std::vector<KeyWrite> keys;
  bool failed = false;
  for (const Browser* browser : ChosenBrowsers(options)) {
    const std::string label = browser->label;
    const std::vector<std::string>& ids = options.Ids(browser->family);
    // With no extension ids a browser gets neither manifest nor key. With named browsers this
    // fails the install; otherwise it is only reported.
    if (ids.empty()) {
      const std::string line = label + ": no " + IdOption(browser->family) + " to allow: skipped";
      named ? messages.Complain(line) : messages.Say(line);
      failed = failed || named;
      continue;
    }
    const std::string manifest = ManifestBeside(host, browser->family);
    // Browsers of one family share one manifest path, so its text is planned once. `planned` also
    // holds manifests already right, which go into `files` only when their text differs.
    if (std::find(planned.begin(), planned.end(), manifest) == planned.end()) {
      const std::string text = ManifestText(browser->family, host, ids);
      const std::optional<std::string> existing = ReadFileText(manifest);
      // An existing file with other text is replaced only when setup wrote it. A file with the
      // same text is left untouched and still counts as planned.
      if (existing && *existing != text && !IsOurs(manifest)) {
        messages.Complain(label + ": " + manifest +
                          " exists and was not written by zq_ext_chrome_setup: left as it is; move it away to "
                          "replace it");
        failed = true;
        continue;
      }
      if (!existing || *existing != text) files.push_back({manifest, text});
      planned.push_back(manifest);
    }
    const std::string vendor = browser->registry_vendor;
    const std::string key = RegistrationName(view, vendor);
    // The first browser to claim a vendor writes its key, with its own family's manifest. Later
    // browsers reading the same vendor only report it as shared.
    if (std::any_of(keys.begin(), keys.end(), [&](const KeyWrite& write) { return write.vendor == vendor; })) {
      messages.Say(label + ": " + key + " (shared)");
      continue;
    }
    const Registration before = ReadRegistration(view, vendor);
    // A key naming another path is taken over when that file is missing or was written by setup. A
    // key naming this manifest is simply rewritten.
    if (before.manifest && !SamePath(*before.manifest, manifest) && IsFile(*before.manifest) &&
        !IsOurs(*before.manifest)) {
      messages.Complain(label + ": " + key + " names " + *before.manifest +
                        ", which zq_ext_chrome_setup did not write: left as it is; remove the key to replace it");
      failed = true;
      continue;
    }
    keys.push_back({vendor, manifest, before});
    messages.Say(label + ": " + key + " = " + manifest);
  }
  // Every refusal is collected first, so nothing at all is written when any browser was refused.
  if (failed || keys.empty()) {
    messages.Print();
    std::cerr << "zq_ext_chrome_setup: nothing was written\n";
    return kFailure;
  }
  // Recorded before writing, since afterwards every target exists. Only these files are removed on
  // rollback; manifests that replaced existing files keep their new text.
  std::vector<std::string> created;
  for (const FileWrite& file : files) {
    if (!IsFile(file.path)) created.push_back(file.path);
  }
  if (!WriteFilesAtomically(files)) {
    std::cerr << "zq_ext_chrome_setup: nothing was written\n";
    return kFailure;
  }
  // Keys are written in plan order. A failure at index i rewrites or removes keys 0 to i-1 from
  // their `before` state, and errors during that restore are ignored.
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string error;
    if (WriteRegistration(view, keys[i].vendor, keys[i].manifest, error)) continue;
    std::cerr << "zq_ext_chrome_setup: cannot write " << RegistrationName(view, keys[i].vendor) << ": " << error
              << (options.system ? kAdministratorHint : "") << "\n";
    // Back to how it was: the keys written so far, and the new manifests.
    for (size_t j = 0; j < i; ++j) {
      std::string ignored;
      const Registration& before = keys[j].before;
      before.manifest ? WriteRegistration(view, keys[j].vendor, *before.manifest, ignored)
                      : RemoveRegistration(view, keys[j].vendor, ignored);
    }
    for (const std::string& path : created) RemoveFile(path);
    std::cerr << "zq_ext_chrome_setup: nothing was written\n";
    return kFailure;
  }
  messages.Print();
  std::cout << "Host: " << host << "\n";
  if (options.system) {
    std::cout << "Registered for every user in HKLM, in the 32-bit view that this program writes "
                 "(HKLM\\SOFTWARE\\WOW6432Node on 64-bit Windows), which the browsers read first.\n";
  }
  return kSuccess;
}

// Removes the chosen browsers' keys in the written view, once per vendor. It then removes each
// manifest those keys named, unless a key in any view, under any vendor, still names it. A key
// naming an existing file that setup did not write is kept. Returns kFailure when a key or
// manifest cannot be removed.
int RunUninstallCommand(Platform&, const std::vector<std::string>& arguments) {
  const ParsedOptions parsed = ParseSetupOptions(arguments, kBrowserOption | kSystemOption, PathStyle::kWindows);
  if (!parsed.status.ok()) return PrintUsageError(parsed.status, kUninstallUsage);
  const SetupOptions* options = &parsed.options;
  const RegistryView view = WrittenView(options->system);
  const bool named = !options->browsers.empty();
  const std::vector<const Browser*> chosen = ChosenBrowsers(*options);
  Messages messages;
  std::vector<std::string> vendors_done, manifests;
  int status = kSuccess;
  for (const Browser* browser : chosen) {
    const std::string label = browser->label;
    const std::string vendor = browser->registry_vendor;
    // Browsers sharing a vendor share one key; the first handles it and the rest are skipped
    // without a message.
    if (std::find(vendors_done.begin(), vendors_done.end(), vendor) != vendors_done.end()) continue;
    vendors_done.push_back(vendor);
    const std::string key = RegistrationName(view, vendor);
    const Registration registration = ReadRegistration(view, vendor);
    // A key without a string value, because the value is missing or of another type, is left
    // alone. A missing key is reported only for named browsers.
    if (!registration.manifest) {
      if (registration.key_exists) {
        messages.Say(label + ": " + key + " names no manifest: left as it is");
      } else if (named) {
        messages.Say(label + ": nothing to remove in " + key);
      }
      continue;
    }
    const std::string& manifest = *registration.manifest;
    // A key naming a missing file is a stale one of ours, which hides good
    // keys further down the lookup: it goes too.
    if (IsFile(manifest) && !IsOurs(manifest)) {
      messages.Say(label + ": " + key + " names " + manifest +
                   ", which zq_ext_chrome_setup did not write (or was changed since): left as it is");
      continue;
    }
    std::string error;
    if (!RemoveRegistration(view, vendor, error)) {
      messages.Complain("zq_ext_chrome_setup: cannot remove " + key + ": " + error +
                        (options->system ? kAdministratorHint : ""));
      status = kFailure;
      continue;
    }
    messages.Say(label + ": removed " + key + SharedWith(*browser, vendor, chosen));
    // Several keys may name one manifest with different spelling; SamePath keeps one entry per
    // file.
    if (std::none_of(manifests.begin(), manifests.end(), [&](const std::string& m) { return SamePath(m, manifest); })) {
      manifests.push_back(manifest);
    }
  }
  // A manifest goes with the last key that names it, in any view.
  std::vector<std::string> all_vendors;
  // The vendors of every browser in the table count, not just the chosen ones, so a key of an
  // unchosen browser still keeps its manifest.
  for (const Browser& browser : AllBrowsers()) {
    for (const char* const* read = browser.registry_lookup; *read != nullptr; ++read) {
      if (std::find(all_vendors.begin(), all_vendors.end(), *read) == all_vendors.end()) all_vendors.push_back(*read);
    }
  }
  // Read after the removals, so only keys still present count, across every view in LookupOrder.
  const std::vector<std::pair<std::string, std::string>> remaining = AllRegistrations(all_vendors);
  for (const std::string& manifest : manifests) {
    const auto user = std::find_if(remaining.begin(), remaining.end(),
                                   [&](const auto& registration) { return SamePath(registration.second, manifest); });
    if (user != remaining.end()) {
      messages.Say("Kept " + manifest + ": " + user->first + " still names it");
    } else if (IsFile(manifest)) {
      // RemoveFile prints its own reason, so only the status changes here.
      if (RemoveFile(manifest)) {
        messages.Say("Removed " + manifest);
      } else {
        status = kFailure;
      }
    }
  }
  // Reached when no key was found in any reported state and no manifest was handled.
  if (messages.empty()) messages.Say("Nothing to remove.");
  messages.Print();
  return status;
}

}  // namespace zq
