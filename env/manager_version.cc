/*
 * Reads the download manager's version string from a fixed HKLM registry value. It returns the
 * string as UTF-16 only when it is non-empty and at most kMaxManagerVersion units long.
 */
#include "env/manager_version.h"

#include <optional>

#include "base/utf16.h"

namespace zq {

bool GetManagerVersion(Platform& platform, std::u16string& version) {
  const std::optional<std::string> value = platform.registry.ReadString(
      RegistryHive::kLocalMachine, "SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd", "Version");
  if (!value) return false;
  std::u16string text = Utf8ToWide(*value);
  // The length is counted in UTF-16 units after conversion, so each surrogate pair counts as two.
  if (text.empty() || text.size() > kMaxManagerVersion) return false;
  version = std::move(text);
  return true;
}

}  // namespace zq
