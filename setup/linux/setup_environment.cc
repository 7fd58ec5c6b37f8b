/*
 * Reads the environment variables that decide the manifest folders, once, into a SetupEnvironment.
 * When a variable is unset or relative, it falls back to the XDG defaults below $HOME.
 */
#include "setup/linux/setup_environment.h"

#include <cstdlib>

namespace zq {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Absolute(const char* name) {
  const std::string value = Variable(name);
  return !value.empty() && value.front() == '/' ? WithoutTrailingSlash(value) : "";
}

}  // namespace

SetupEnvironment SetupEnvironment::FromProcess() {
  SetupEnvironment environment;
  environment.home = Absolute("HOME");
  const std::string home = environment.home;
  environment.config_home = Absolute("XDG_CONFIG_HOME");
  // Without an absolute HOME the fallback stays empty rather than becoming a path below the root.
  if (environment.config_home.empty() && !home.empty()) environment.config_home = home + "/.config";
  environment.chrome_config_home = Absolute("CHROME_CONFIG_HOME");
  if (environment.chrome_config_home.empty()) environment.chrome_config_home = environment.config_home;
  environment.data_home = Absolute("XDG_DATA_HOME");
  if (environment.data_home.empty() && !home.empty()) environment.data_home = home + "/.local/share";
  environment.sysroot = Variable("QUORREL_SYSROOT");
  while (!environment.sysroot.empty() && environment.sysroot.back() == '/') environment.sysroot.pop_back();
  const std::string path = Variable("PATH");
  size_t start = 0;
  // Using `<=` lets a trailing ":" yield one last empty entry, which is then skipped like any
  // other empty one.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    // Relative entries would depend on where the command happens to run.
    if (!folder.empty() && folder.front() == '/') environment.path.push_back(WithoutTrailingSlash(folder));
    start = end + 1;
  }
  return environment;
}

}  // namespace zq
