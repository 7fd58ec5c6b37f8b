#ifndef ZQ_PLATFORM_LINUX_REGISTRY_LINUX_H_
#define ZQ_PLATFORM_LINUX_REGISTRY_LINUX_H_

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/folder_maker.h"
#include "platform/known_folders.h"
#include "platform/profile_codec.h"
#include "platform/registry.h"

namespace zq {

// The machine-wide file of `hive`: etc/quorrel/registry/HKLM.ini or
// HKCR.ini under the machine-wide prefix.
std::string MachineHiveFile(KnownFolders& folders, RegistryHive hive);
// This user's classes, quorrel/registry/HKCR.ini in the user's settings
// folder; nullopt when the user has none.
std::optional<std::string> UserClassesFile(KnownFolders& folders);
// Why the host does not read this user's classes file: a file or folder on
// the way to it, from the settings folder down, that another user owns or
// may change (they would choose the library the host loads); empty when
// it is read. A missing file or folder is no reason.
std::string UserClassesDistrust(FolderMaker& folder_maker, KnownFolders& folders);

// Each hive is an INI file: a key is a section named by its path with
// backslashes, a value is "Name=text", and the default value is named "@".
// HKCR is this user's classes file over the machine-wide one, as a user's
// classes are merged over the machine's: a value found in the user's file
// wins, and a user's file that UserClassesDistrust refuses is not read.
// HKLM is machine-wide only. Read afresh at every call, with the rules of
// every INI file.
class LinuxRegistry : public Registry {
 public:
  enum class Scope { kUserAndMachine, kMachineOnly };

  LinuxRegistry(Files& files, KnownFolders& folders, FolderMaker& folder_maker, ProfileCodec& codec,
                Scope scope = Scope::kUserAndMachine)
      : files_(files), folders_(folders), folder_maker_(folder_maker), codec_(codec), scope_(scope) {}

  std::optional<std::string> ReadString(RegistryHive hive, std::string_view key,
                                        std::string_view value_name) override;

 private:
  Files& files_;
  KnownFolders& folders_;
  FolderMaker& folder_maker_;
  ProfileCodec& codec_;
  Scope scope_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_REGISTRY_LINUX_H_
