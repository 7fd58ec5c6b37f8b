// The read-only registry: each hive is an INI file under the machine-wide
// prefix, a key is a section named by its path with backslashes, a value is
// "Name=text", and the default value is named "@".
#ifndef ZQ_PLATFORM_REGISTRY_H_
#define ZQ_PLATFORM_REGISTRY_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/known_folders.h"

namespace zq {

enum class RegistryHive { kLocalMachine, kClassesRoot };

class Registry {
 public:
  Registry(Files& files, KnownFolders& folders) : files_(files), folders_(folders) {}

  // The value's text, UTF-8; nullopt when the hive, key or value is missing.
  // An empty `value_name` reads the default value.
  std::optional<std::string> ReadString(RegistryHive hive, std::string_view key, std::string_view value_name);

 private:
  Files& files_;
  KnownFolders& folders_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_REGISTRY_H_
