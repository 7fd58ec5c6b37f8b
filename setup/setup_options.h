// The options of "install", "uninstall" and "check", and the extension IDs
// they fall back on: the defaults file that a packager installs beside the
// setup program.
#ifndef ZQ_SETUP_SETUP_OPTIONS_H_
#define ZQ_SETUP_SETUP_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "setup/browsers.h"

namespace zq {

// Exit statuses of every command.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 2;

// The defaults file's name, beside the setup program.
inline constexpr char kDefaultsFileName[] = "zq_ext_chrome.defaults";

struct SetupOptions {
  bool system = false;
  std::string host;  // "" when not given
  std::vector<std::string> chrome_extensions;
  std::vector<std::string> firefox_addons;
  std::vector<const Browser*> browsers;  // empty: every browser

  // The IDs of `family`.
  const std::vector<std::string>& Ids(BrowserFamily family) const {
    return family == BrowserFamily::kChromium ? chrome_extensions : firefox_addons;
  }
};

// Which options a command takes.
enum OptionSet { kBrowserOption = 1, kSystemOption = 2, kInstallOptions = 4 };

// Parses `arguments` for a command taking `allowed` options. On bad usage,
// prints why and `usage` on stderr and returns nullopt. Repeated IDs and
// browsers are kept once.
std::optional<SetupOptions> ParseSetupOptions(const std::vector<std::string>& arguments, int allowed,
                                              const char* usage);

inline constexpr char kInstallUsage[] =
    "install [--system] [--host PATH] [--chrome-extension ID]... [--firefox-addon ID]... [--browser NAME]...";
inline constexpr char kUninstallUsage[] = "uninstall [--system] [--browser NAME]...";
inline constexpr char kCheckUsage[] = "check [--browser NAME]...";

// The options of "install" with what they leave out filled in: the host
// (`default_host` when --host is not given), which `is_host` must accept,
// and the IDs (from the defaults file at `defaults_path`); `host_kind` is
// "executable " or "". On failure prints
// why, sets `status` to the exit status and returns nullopt.
std::optional<SetupOptions> PrepareInstall(const std::vector<std::string>& arguments, const std::string& default_host,
                                           bool (*is_host)(const std::string& path), const char* host_kind,
                                           const std::string& defaults_path, int& status);

// The browsers named, or every browser when none is.
std::vector<const Browser*> ChosenBrowsers(const SetupOptions& options);

// "Chromium extension ID (--chrome-extension ID)" or the Firefox one.
std::string IdOption(BrowserFamily family);

// Reads the defaults file: lines "chrome-extension = ID" and
// "firefox-addon = ID"; blank lines and lines starting with "#" are skipped.
// Fills the IDs of `options` that the command line left empty. Returns false
// after printing why when the file exists but cannot be read or holds a line
// it does not understand; a missing file is no error.
bool ApplyDefaultsFile(const std::string& path, SetupOptions& options);

}  // namespace zq

#endif  // ZQ_SETUP_SETUP_OPTIONS_H_
