/*
 * Turns environment values into absolute folder strings and maps a Browser's table entries onto
 * per-user and machine-wide ManifestLocations for SetupEnvironment::From and the commands.
 */
#include "setup/browser_locations.h"

namespace zq {
namespace {

// Trims every trailing "/" but keeps a lone "/": "/h//" becomes "/h", "///" becomes "/".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Picks the environment field that browser.user_base names; the final return is reached only for a
// value outside the enumerators.
std::string UserBaseFolder(UserBase base, const SetupEnvironment& environment) {
  switch (base) {
    case UserBase::kChromeConfig:
      return environment.chrome_config_home;
    case UserBase::kXdgConfig:
      return environment.config_home;
    case UserBase::kHome:
      return environment.home;
  }
  return "";
}

}  // namespace

// Relative or empty values give "", which From treats as unset and so falls back to the folders
// below home.
std::string AbsoluteFolder(const std::string& value) {
  return !value.empty() && value.front() == '/' ? WithoutTrailingSlash(value) : "";
}

std::vector<std::string> AbsoluteFolders(const std::string& search_path) {
  std::vector<std::string> folders;
  size_t start = 0;
  // "<=" visits the entry after a trailing ":" too; for "/usr/bin::bin:/opt/x/" the empty and
  // relative entries are dropped, leaving "/usr/bin" and "/opt/x".
  while (start <= search_path.size()) {
    size_t end = search_path.find(':', start);
    if (end == std::string::npos) end = search_path.size();
    const std::string folder = search_path.substr(start, end - start);
    // Relative entries would depend on where the command happens to run.
    if (!folder.empty() && folder.front() == '/') folders.push_back(WithoutTrailingSlash(folder));
    start = end + 1;
  }
  return folders;
}

// The anchor is the environment field chosen by user_base, so it is empty whenever that field is,
// e.g. with no absolute HOME.
ManifestLocation UserLocation(const Browser& browser, const SetupEnvironment& environment) {
  return {UserBaseFolder(browser.user_base, environment), browser.user_folder};
}

std::optional<ManifestLocation> SystemLocation(const Browser& browser, const SetupEnvironment& environment) {
  // A null system_anchor in the browser table means no machine-wide location, and System()
  // prefixes the anchor with sysroot.
  if (browser.system_anchor == nullptr) return std::nullopt;
  return ManifestLocation{environment.System(browser.system_anchor), browser.system_folder};
}

}  // namespace zq
