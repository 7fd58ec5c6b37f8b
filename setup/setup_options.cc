/*
 * Parses the setup commands' options and fills in what install leaves out. ParseSetupOptions walks
 * the arguments and checks each one's option set from OptionSetOf against the command's allowed
 * mask. Flags set a bool, and options with values go through TakeValue, which checks and stores
 * them. The first problem ends parsing with a failed status. CompleteInstallOptions then picks the
 * host and reads the defaults file through ApplyDefaultsFile, which fills only the ID lists the
 * command line left empty.
 */
#include "setup/setup_options.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <sstream>

#include "setup/manifest.h"

namespace zq {
namespace {

// A linear search keeps the first occurrence in its original order and drops later duplicates.
template <typename T>
void AddOnce(std::vector<T>& list, const T& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Removing '\r' matters because std::getline leaves it at the end of each line of a CR LF file.
// Text that is all blanks gives "".
std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// Ok when `id` is one for `option`; else why not, after `where`.
Status AcceptId(const std::string& option, const std::string& id, const std::string& where) {
  // The command-line spelling and the defaults-file key both select the Chromium check; anything
  // else gets the Firefox check.
  const bool chrome = option == "--chrome-extension" || option == "chrome-extension";
  if (chrome ? IsChromeExtensionId(id) : IsFirefoxAddonId(id)) return Status::Ok();
  return Status::Failed(where + "\"" + id + "\" is not " +
                        (chrome ? "a Chromium extension ID (32 letters from a to p)"
                                : "a Firefox add-on ID (name@domain or {GUID})"));
}

// Which option set `option` belongs to; 0 for none.
int OptionSetOf(const std::string& option) {
  // Returns one OptionSet bit, which ParseSetupOptions tests against the command's `allowed` mask.
  // "--agent" and "--force" share a bit.
  if (option == "--browser") return kBrowserOption;
  if (option == "--system") return kSystemOption;
  if (option == "--agent" || option == "--force") return kAgentInstallOptions;
  const bool install = option == "--host" || option == "--chrome-extension" || option == "--firefox-addon";
  return install ? kInstallOptions : 0;
}

// Takes the value of an option that has one.
Status TakeValue(const std::string& option, const std::string& value, PathStyle style, SetupOptions& options) {
  if (option == "--browser") {
    const Browser* browser = FindBrowser(value);
    if (browser == nullptr) return Status::Failed("no browser \"" + value + "\"; the browsers are " + BrowserNames());
    AddOnce(options.browsers, browser);
  } else if (option == "--host") {
    if (!IsAbsolutePath(value, style)) return Status::Failed("--host needs an absolute path, not \"" + value + "\"");
    // Repeating the same path is accepted; only a different second path is refused.
    if (!options.host.empty() && options.host != value) return Status::Failed("--host given twice");
    options.host = value;
  } else if (option == "--agent") {
    if (!IsAbsolutePath(value, style)) return Status::Failed("--agent needs an absolute path, not \"" + value + "\"");
    if (!options.agent.empty() && options.agent != value) return Status::Failed("--agent given twice");
    options.agent = value;
  } else {
    if (Status status = AcceptId(option, value, ""); !status.ok()) return status;
    AddOnce(option == "--chrome-extension" ? options.chrome_extensions : options.firefox_addons, value);
  }
  return Status::Ok();
}

// The options are left at their defaults; only the failed status carries information.
ParsedOptions Refused(const std::string& why) { return {{}, Status::Failed(why)}; }

}  // namespace

bool IsAbsolutePath(const std::string& path, PathStyle style) {
  if (style == PathStyle::kPosix) return !path.empty() && path.front() == '/';
  // A drive letter and a separator, or a UNC path.
  if (path.size() > 2 && path[0] == path[1] && (path[0] == '\\' || path[0] == '/')) return true;
  // Needs a drive letter, a colon and a separator. For example, "C:\x" and "C:/x" pass, while
  // "C:x" and "C:" fail. The check above also accepts "//server" as well as "\\server".
  return path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

// Example: check allows kBrowserOption|kSystemOption (3). "--host" belongs to set 4, and 4 & 3 is
// 0, so it is refused as an unknown option.
ParsedOptions ParseSetupOptions(const std::vector<std::string>& arguments, int allowed, PathStyle style) {
  ParsedOptions parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const int set = OptionSetOf(option);
    if (set == 0 || (allowed & set) == 0) return Refused("unknown option \"" + option + "\"");
    // Flags take no value, and repeating one is harmless.
    if (option == "--system" || option == "--force") {
      (option == "--system" ? parsed.options.system : parsed.options.force) = true;
      continue;
    }
    // An option that needs a value but comes last is refused.
    if (i + 1 == arguments.size()) return Refused(option + " needs a value");
    // ++i consumes the value even when it looks like an option. For example, "--host --system"
    // takes "--system" as the path, and the absolute-path check then fails.
    if (Status status = TakeValue(option, arguments[++i], style, parsed.options); !status.ok()) {
      return Refused(status.message());
    }
  }
  return parsed;
}

int PrintUsageError(const Status& why, const char* usage) {
  std::cerr << "zq_ext_chrome_setup: " << why.message() << "\nusage: zq_ext_chrome_setup " << usage << "\n";
  return kUsageError;
}

Refusal CompleteInstallOptions(Files& files, const std::string& default_host,
                               const std::function<bool(const std::string&)>& is_host, const char* host_kind,
                               const std::string& defaults_path, SetupOptions& options) {
  // Remembered so the "--host PATH" hint appears only when the default host was tried.
  const bool named = !options.host.empty();
  if (!named) options.host = default_host;
  if (!is_host(options.host)) {
    // `host_kind` is placed directly before "host", so "executable " gives "no executable host at"
    // and "" gives "no host at".
    return {Status::Failed("there is no " + std::string(host_kind) + "host at " + options.host +
                           (named ? "" : "; name it with --host PATH")),
            kFailure};
  }
  // The host is checked before the defaults file is read, so a missing host is reported even when
  // the file is also bad.
  if (Status status = ApplyDefaultsFile(files, defaults_path, options); !status.ok()) return {status, kFailure};
  if (options.chrome_extensions.empty() && options.firefox_addons.empty()) {
    return {Status::Failed("no extension to allow: give --chrome-extension ID or --firefox-addon ID (" +
                           defaults_path + " names none)"),
            kUsageError};
  }
  // A default Refusal, whose exit status is kSuccess.
  return {};
}

std::string ProgramFolder(ProcessInfo& processes) {
  // An unknown path becomes "", which has no separator, so the result is empty.
  const std::string path = processes.ExecutablePath().value_or("");
  // Either separator counts. For example, "/usr/bin/x" gives "/usr/bin" and "C:\a\setup.exe" gives
  // "C:\a".
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? "" : path.substr(0, separator);
}

std::vector<const Browser*> ChosenBrowsers(const SetupOptions& options) {
  if (!options.browsers.empty()) return options.browsers;
  std::vector<const Browser*> all;
  for (const Browser& browser : AllBrowsers()) all.push_back(&browser);
  return all;
}

std::string IdOption(BrowserFamily family) {
  return family == BrowserFamily::kChromium ? "Chromium extension ID (--chrome-extension ID)"
                                            : "Firefox add-on ID (--firefox-addon ID)";
}

Status ApplyDefaultsFile(Files& files, const std::string& path, SetupOptions& options) {
  const std::optional<std::string> text = files.ReadFile(path);
  if (!text) {
    // A file that cannot be read but exists fails, while a file that is not there at all is simply
    // skipped.
    if (files.Kind(path) == EntryKind::kNone) return Status::Ok();
    return Status::Failed("cannot read " + path);
  }
  std::vector<std::string> chrome, firefox;
  std::istringstream lines(*text);
  std::string line;
  // Numbers count every line, blanks and comments included, so the messages match the file as an
  // editor shows it.
  for (int number = 1; std::getline(lines, line); ++number) {
    line = Trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    const std::string key = Trimmed(line.substr(0, equals));
    // Without '=' the whole line becomes the key and the value is empty. For example,
    // "chrome-extension" alone passes the key check and then fails in AcceptId, while "foo" fails
    // on the key.
    const std::string value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
    const std::string where = path + ", line " + std::to_string(number) + ": ";
    if (key != "chrome-extension" && key != "firefox-addon") {
      // Returning at the first bad line leaves `options` untouched, since the IDs are copied only
      // after the whole file is read.
      return Status::Failed(where + "expected \"chrome-extension = ID\" or \"firefox-addon = ID\"");
    }
    if (Status status = AcceptId(key, value, where); !status.ok()) return status;
    AddOnce(key == "chrome-extension" ? chrome : firefox, value);
  }
  // Each family is filled on its own. For example, with --chrome-extension given and a file naming
  // both kinds, the Chromium IDs come from the command line and the Firefox IDs from the file.
  if (options.chrome_extensions.empty()) options.chrome_extensions = chrome;
  if (options.firefox_addons.empty()) options.firefox_addons = firefox;
  return Status::Ok();
}

}  // namespace zq
