#ifndef ZQ_PLATFORM_LINUX_REGISTRY_LINUX_H_
#define ZQ_PLATFORM_LINUX_REGISTRY_LINUX_H_

#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/profile_codec.h"
#include "platform/registry.h"

namespace zq {

// Each hive is an INI file under the machine-wide prefix,
// etc/quorrel/registry/HKLM.ini and HKCR.ini: a key is a section named by its
// path with backslashes, a value is "Name=text", and the default value is
// named "@". Read afresh at every call, with the rules of every INI file.
class LinuxRegistry : public Registry {
 public:
  LinuxRegistry(Files& files, KnownFolders& folders, ProfileCodec& codec)
      : files_(files), folders_(folders), codec_(codec) {}

  std::optional<std::string> ReadString(RegistryHive hive, std::string_view key,
                                        std::string_view value_name) override;

 private:
  Files& files_;
  KnownFolders& folders_;
  ProfileCodec& codec_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_REGISTRY_LINUX_H_
