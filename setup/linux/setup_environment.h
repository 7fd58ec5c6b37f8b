// The parts of the process environment that decide where browsers look for
// native messaging manifests, read once, so that every command computes the
// same locations. Not thread-safe to build (it reads getenv); the values are
// plain strings after that.
#ifndef ZQ_TOOLS_SETUP_SETUP_ENVIRONMENT_H_
#define ZQ_TOOLS_SETUP_SETUP_ENVIRONMENT_H_

#include <string>
#include <vector>

namespace zq {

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

  static SetupEnvironment FromProcess();

  // `relative` (no leading "/") under the machine-wide prefix.
  std::string System(const std::string& relative) const { return sysroot + "/" + relative; }
};

}  // namespace zq

#endif  // ZQ_TOOLS_SETUP_SETUP_ENVIRONMENT_H_
