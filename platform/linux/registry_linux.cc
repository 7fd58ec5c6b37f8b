#include "platform/linux/registry_linux.h"

#include "platform/profile_files.h"

namespace zq {
namespace {

constexpr char kUserFolders[] = "/quorrel/registry";

}  // namespace

std::string MachineHiveFile(KnownFolders& folders, RegistryHive hive) {
  const char* file = hive == RegistryHive::kLocalMachine ? "HKLM.ini" : "HKCR.ini";
  return folders.SystemRoot() + "/etc/quorrel/registry/" + file;
}

std::optional<std::string> UserClassesFile(KnownFolders& folders) {
  const std::optional<std::string> config = folders.UserConfig();
  if (!config) return std::nullopt;
  return *config + kUserFolders + "/HKCR.ini";
}

std::string UserClassesDistrust(FolderMaker& folder_maker, KnownFolders& folders) {
  const std::optional<std::string> config = folders.UserConfig();
  if (!config) return "";
  // A folder that is a link is judged by itself and by the folder it names
  // ("link/." is that folder).
  const std::string way[] = {*config, *config + "/quorrel", *config + kUserFolders};
  for (const std::string& folder : way) {
    if (folder_maker.OthersCanChange(folder) || folder_maker.OthersCanChange(folder + "/.")) {
      return folder + " is a folder another user owns or may change";
    }
  }
  const std::string file = way[2] + "/HKCR.ini";
  if (folder_maker.OthersCanChange(file)) return file + " is a file another user owns or may change";
  return "";
}

std::optional<std::string> LinuxRegistry::ReadString(RegistryHive hive, std::string_view key,
                                                     std::string_view value_name) {
  const std::string_view name = value_name.empty() ? "@" : value_name;
  if (hive == RegistryHive::kClassesRoot && scope_ == Scope::kUserAndMachine) {
    // Judged only once it has the value: most users have no such file, and
    // the way to it takes a check of every folder on it.
    const std::optional<std::string> user = UserClassesFile(folders_);
    if (user) {
      std::optional<std::string> value = ReadProfileString(files_, codec_, *user, key, name);
      if (value && UserClassesDistrust(folder_maker_, folders_).empty()) return value;
    }
  }
  return ReadProfileString(files_, codec_, MachineHiveFile(folders_, hive), key, name);
}

}  // namespace zq
