// The options of "install", "uninstall", "check" and "agent", and the extension IDs
// they fall back on: the defaults file that a packager installs beside the
// setup program.
#ifndef ZQ_SETUP_SETUP_OPTIONS_H_
#define ZQ_SETUP_SETUP_OPTIONS_H_

#include <functional>
#include <string>
#include <vector>

#include "base/status.h"
#include "platform/files.h"
#include "platform/process_info.h"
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
  std::string agent;  // the agent library; "" when not given
  bool force = false;

  // The IDs of `family`.
  const std::vector<std::string>& Ids(BrowserFamily family) const {
    return family == BrowserFamily::kChromium ? chrome_extensions : firefox_addons;
  }
};

// Which options a command takes.
enum OptionSet { kBrowserOption = 1, kSystemOption = 2, kInstallOptions = 4, kAgentInstallOptions = 8 };

// How the system the program runs on spells paths.
enum class PathStyle { kPosix, kWindows };

// Whether `path` is absolute: "/x" on Linux; "C:\\x", "C:/x" or a UNC path
// "\\\\server\\x" on Windows.
bool IsAbsolutePath(const std::string& path, PathStyle style);

// What ParseSetupOptions gives: the options, or why they are refused.
struct ParsedOptions {
  SetupOptions options;
  Status status;
};

// A refusal and the exit status that goes with it.
struct Refusal {
  Status status;
  int exit_status = kSuccess;
};

// Parses `arguments` for a command taking `allowed` options. Repeated IDs
// and browsers are kept once.
ParsedOptions ParseSetupOptions(const std::vector<std::string>& arguments, int allowed, PathStyle style);

// Prints `why` and the command's usage on stderr; returns kUsageError.
int PrintUsageError(const Status& why, const char* usage);

inline constexpr char kInstallUsage[] =
    "install [--system] [--host PATH] [--chrome-extension ID]... [--firefox-addon ID]... [--browser NAME]...";
inline constexpr char kUninstallUsage[] = "uninstall [--system] [--browser NAME]...";
inline constexpr char kCheckUsage[] = "check [--browser NAME]...";
inline constexpr char kAgentUsage[] =
    "agent install [--system] [--agent PATH] [--force] | agent uninstall [--system] | agent check [--system]";

// Fills in what the options of "install" leave out: the host
// (`default_host` when --host is not given), which `is_host` must accept,
// and the IDs (from the defaults file at `defaults_path`); `host_kind` is
// "executable " or "". Refused with kUsageError when no ID is left, else
// with kFailure.
Refusal CompleteInstallOptions(Files& files, const std::string& default_host,
                               const std::function<bool(const std::string&)>& is_host, const char* host_kind,
                               const std::string& defaults_path, SetupOptions& options);

// The folder of the running program, without a trailing separator; empty
// when its path is unknown.
std::string ProgramFolder(ProcessInfo& processes);

// The browsers named, or every browser when none is.
std::vector<const Browser*> ChosenBrowsers(const SetupOptions& options);

// "Chromium extension ID (--chrome-extension ID)" or the Firefox one.
std::string IdOption(BrowserFamily family);

// Reads the defaults file: lines "chrome-extension = ID" and
// "firefox-addon = ID"; blank lines and lines starting with "#" are skipped.
// Fills the IDs of `options` that the command line left empty. Fails when
// the file exists but cannot be read or holds a line it does not understand
// (the message names the file and the line); a missing file is no error.
Status ApplyDefaultsFile(Files& files, const std::string& path, SetupOptions& options);

}  // namespace zq

#endif  // ZQ_SETUP_SETUP_OPTIONS_H_
