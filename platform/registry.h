// The read-only registry: values named by a hive, a key path with
// backslashes and a value name, as the download manager stores them. Key and
// value names match without regard to ASCII case. Any thread.
#ifndef ZQ_PLATFORM_REGISTRY_H_
#define ZQ_PLATFORM_REGISTRY_H_

#include <optional>
#include <string>
#include <string_view>

namespace zq {

enum class RegistryHive { kLocalMachine, kClassesRoot };

class Registry {
 public:
  virtual ~Registry() = default;

  // The string value's text, UTF-8; nullopt when the hive, key or value is
  // missing or the value holds no text. An empty `value_name` reads the
  // key's default value.
  virtual std::optional<std::string> ReadString(RegistryHive hive, std::string_view key,
                                                std::string_view value_name) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_REGISTRY_H_
