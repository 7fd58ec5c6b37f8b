/*
 * Derives per-user and machine-wide folders from environment variables, without touching the file
 * system. Per-user folders follow the XDG variables, falling back to folders under $HOME.
 * Machine-wide folders prefix fixed paths with $QUORREL_SYSROOT, so an unset root gives "/var/lib"
 * and "/etc/quorrel".
 */
#include "platform/linux/known_folders_linux.h"

#include <cstdlib>

namespace zq {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one both come back as "".
  return value ? value : "";
}

// $`variable` when absolute, else `fallback` below $HOME.
std::optional<std::string> XdgFolder(const char* variable, const char* fallback) {
  const std::string folder = Variable(variable);
  if (!folder.empty() && folder.front() == '/') return folder;
  const std::string home = Variable("HOME");
  if (home.empty() || home.front() != '/') return std::nullopt;
  // A slash is added only when HOME lacks one, so "/home/a" and "/home/a/" both give
  // "/home/a/.config".
  return home + (home.back() == '/' ? "" : "/") + fallback;
}

}  // namespace

std::optional<std::string> LinuxKnownFolders::LocalAppDataLow() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::optional<std::string> LinuxKnownFolders::UserConfig() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string LinuxKnownFolders::TempFolder() {
  const std::string temp = Variable("TMPDIR");
  // TMPDIR is returned as is, even when it is relative.
  return temp.empty() ? "/tmp" : temp;
}

std::string LinuxKnownFolders::SystemRoot() { return Variable("QUORREL_SYSROOT"); }

std::optional<std::string> LinuxKnownFolders::CommonAppData() { return SystemRoot() + "/var/lib"; }

std::string LinuxKnownFolders::SystemFolder() { return SystemRoot() + "/etc/quorrel"; }

}  // namespace zq
