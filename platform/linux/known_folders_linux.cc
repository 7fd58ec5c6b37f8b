#include "platform/linux/known_folders_linux.h"

#include <cstdlib>

namespace zq {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::optional<std::string> LinuxKnownFolders::LocalAppDataLow() {
  const std::string data_home = Variable("XDG_DATA_HOME");
  if (!data_home.empty() && data_home.front() == '/') return data_home;
  const std::string home = Variable("HOME");
  if (home.empty() || home.front() != '/') return std::nullopt;
  return home + (home.back() == '/' ? "" : "/") + ".local/share";
}

std::string LinuxKnownFolders::TempFolder() {
  const std::string temp = Variable("TMPDIR");
  return temp.empty() ? "/tmp" : temp;
}

std::string LinuxKnownFolders::SystemRoot() { return Variable("QUORREL_SYSROOT"); }

std::optional<std::string> LinuxKnownFolders::CommonAppData() { return SystemRoot() + "/var/lib"; }

std::string LinuxKnownFolders::SystemFolder() { return SystemRoot() + "/etc/quorrel"; }

}  // namespace zq
