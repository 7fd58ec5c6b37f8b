#include "setup/setup_options.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "setup/manifest.h"

namespace zq {
namespace {

template <typename T>
void AddOnce(std::vector<T>& list, const T& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// Checks one ID of an option; prints why it is not one.
bool AcceptId(const std::string& option, const std::string& id, const std::string& where) {
  const bool chrome = option == "--chrome-extension" || option == "chrome-extension";
  if (chrome ? IsChromeExtensionId(id) : IsFirefoxAddonId(id)) return true;
  std::cerr << "zq_ext_chrome_setup: " << where << "\"" << id << "\" is not "
            << (chrome ? "a Chromium extension ID (32 letters from a to p)"
                       : "a Firefox add-on ID (name@domain or {GUID})")
            << "\n";
  return false;
}

}  // namespace

std::optional<SetupOptions> ParseSetupOptions(const std::vector<std::string>& arguments, int allowed,
                                              const char* usage) {
  SetupOptions options;
  auto fail = [usage](const std::string& why) {
    if (!why.empty()) std::cerr << "zq_ext_chrome_setup: " << why << "\n";
    std::cerr << "usage: zq_ext_chrome_setup " << usage << "\n";
    return std::nullopt;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const bool takes_value = option == "--browser" || option == "--host" || option == "--chrome-extension" ||
                             option == "--firefox-addon";
    const int needs = option == "--browser"  ? kBrowserOption
                      : option == "--system" ? kSystemOption
                      : takes_value          ? kInstallOptions
                                             : 0;
    if (needs == 0 || (allowed & needs) == 0) return fail("unknown option \"" + option + "\"");
    if (option == "--system") {
      options.system = true;
      continue;
    }
    if (i + 1 == arguments.size()) return fail(option + " needs a value");
    const std::string& value = arguments[++i];
    if (option == "--browser") {
      const Browser* browser = FindBrowser(value);
      if (browser == nullptr) return fail("no browser \"" + value + "\"; the browsers are " + BrowserNames());
      AddOnce(options.browsers, browser);
    } else if (option == "--host") {
      if (!std::filesystem::u8path(value).is_absolute()) {
        return fail("--host needs an absolute path, not \"" + value + "\"");
      }
      if (!options.host.empty() && options.host != value) return fail("--host given twice");
      options.host = value;
    } else {
      if (!AcceptId(option, value, "")) return fail("");
      AddOnce(option == "--chrome-extension" ? options.chrome_extensions : options.firefox_addons, value);
    }
  }
  return options;
}

std::optional<SetupOptions> PrepareInstall(const std::vector<std::string>& arguments, const std::string& default_host,
                                           bool (*is_host)(const std::string& path), const char* host_kind,
                                           const std::string& defaults_path, int& status) {
  status = kUsageError;
  std::optional<SetupOptions> options =
      ParseSetupOptions(arguments, kBrowserOption | kSystemOption | kInstallOptions, kInstallUsage);
  if (!options) return std::nullopt;
  status = kFailure;
  const bool named = !options->host.empty();
  if (!named) options->host = default_host;
  if (!is_host(options->host)) {
    std::cerr << "zq_ext_chrome_setup: there is no " << host_kind << "host at " << options->host
              << (named ? "" : "; name it with --host PATH") << "\n";
    return std::nullopt;
  }
  if (!ApplyDefaultsFile(defaults_path, *options)) return std::nullopt;
  if (options->chrome_extensions.empty() && options->firefox_addons.empty()) {
    std::cerr << "zq_ext_chrome_setup: no extension to allow: give --chrome-extension ID or --firefox-addon ID ("
              << defaults_path << " names none)\n";
    status = kUsageError;
    return std::nullopt;
  }
  return options;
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

bool ApplyDefaultsFile(const std::string& path, SetupOptions& options) {
  std::ifstream in(std::filesystem::u8path(path));
  if (!in) return true;
  std::vector<std::string> chrome, firefox;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
    const std::string where = path + ", line " + std::to_string(number) + ": ";
    if (key != "chrome-extension" && key != "firefox-addon") {
      std::cerr << "zq_ext_chrome_setup: " << where << "expected \"chrome-extension = ID\" or \"firefox-addon = ID\"\n";
      return false;
    }
    if (!AcceptId(key, value, where)) return false;
    AddOnce(key == "chrome-extension" ? chrome : firefox, value);
  }
  if (in.bad()) {
    std::cerr << "zq_ext_chrome_setup: cannot read " << path << "\n";
    return false;
  }
  if (options.chrome_extensions.empty()) options.chrome_extensions = chrome;
  if (options.firefox_addons.empty()) options.firefox_addons = firefox;
  return true;
}

}  // namespace zq
