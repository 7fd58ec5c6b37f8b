// Where each browser reads the host's manifest on Linux, per user and
// machine-wide, computed from the parts of the environment that decide it.
// Pure functions over strings; thread-safe.
#ifndef ZQ_SETUP_BROWSER_LOCATIONS_H_
#define ZQ_SETUP_BROWSER_LOCATIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "setup/browsers.h"

namespace zq {

// The parts of the environment that decide where browsers look, read once
// so that every command computes the same locations.
struct SetupEnvironment {
  // $HOME without a trailing "/"; empty when unset or not absolute.
  std::string home;
  // $XDG_CONFIG_HOME when absolute, else $HOME/.config (empty without home).
  std::string config_home;
  // $CHROME_CONFIG_HOME when absolute, else config_home.
  std::string chrome_config_home;
  // $XDG_DATA_HOME when absolute, else $HOME/.local/share.
  std::string data_home;
  // $QUORREL_SYSROOT without a trailing "/": "" means "/".
  std::string sysroot;
  // The absolute folders of $PATH, in order.
  std::vector<std::string> path;

  // From the variables as `value` gives them ("" when unset).
  template <typename Lookup>
  static SetupEnvironment From(Lookup value);

  // `relative` (no leading "/") under the machine-wide prefix.
  std::string System(const std::string& relative) const { return sysroot + "/" + relative; }
};

// One place a manifest lives: `folder` below `anchor`. Install creates the
// anchor when missing and keeps it; uninstall removes the folders below it
// that it leaves empty, never the anchor.
struct ManifestLocation {
  std::string anchor;
  std::string folder;  // relative to anchor, no leading or trailing "/"

  std::string Folder() const { return anchor + "/" + folder; }
  std::string File() const { return Folder() + "/" + kHostName + ".json"; }
};

// Empty `anchor` when the environment gives no home.
ManifestLocation UserLocation(const Browser& browser, const SetupEnvironment& environment);
// nullopt when the browser has no standard machine-wide location.
std::optional<ManifestLocation> SystemLocation(const Browser& browser, const SetupEnvironment& environment);

// Helpers of SetupEnvironment::From.
std::string AbsoluteFolder(const std::string& value);
std::vector<std::string> AbsoluteFolders(const std::string& search_path);

template <typename Lookup>
SetupEnvironment SetupEnvironment::From(Lookup value) {
  SetupEnvironment environment;
  environment.home = AbsoluteFolder(value("HOME"));
  const std::string& home = environment.home;
  environment.config_home = AbsoluteFolder(value("XDG_CONFIG_HOME"));
  if (environment.config_home.empty() && !home.empty()) environment.config_home = home + "/.config";
  environment.chrome_config_home = AbsoluteFolder(value("CHROME_CONFIG_HOME"));
  if (environment.chrome_config_home.empty()) environment.chrome_config_home = environment.config_home;
  environment.data_home = AbsoluteFolder(value("XDG_DATA_HOME"));
  if (environment.data_home.empty() && !home.empty()) environment.data_home = home + "/.local/share";
  environment.sysroot = value("QUORREL_SYSROOT");
  while (!environment.sysroot.empty() && environment.sysroot.back() == '/') environment.sysroot.pop_back();
  environment.path = AbsoluteFolders(value("PATH"));
  return environment;
}

}  // namespace zq

#endif  // ZQ_SETUP_BROWSER_LOCATIONS_H_
