#include "platform/linux/registry_linux.h"

#include "platform/profile_files.h"

namespace zq {

std::optional<std::string> LinuxRegistry::ReadString(RegistryHive hive, std::string_view key,
                                                     std::string_view value_name) {
  const char* file = hive == RegistryHive::kLocalMachine ? "HKLM.ini" : "HKCR.ini";
  const std::string path = folders_.SystemRoot() + "/etc/quorrel/registry/" + file;
  return ReadProfileString(files_, codec_, path, key, value_name.empty() ? "@" : value_name);
}

}  // namespace zq
