#ifndef ZQ_PLATFORM_WIN_REGISTRY_WIN_H_
#define ZQ_PLATFORM_WIN_REGISTRY_WIN_H_

#include "platform/registry.h"

namespace zq {

// The real registry, read only, in its 32-bit view, where the download
// manager (a 32-bit program) writes. REG_SZ and REG_EXPAND_SZ values (the
// latter unexpanded) of up to 512 UTF-16 units; longer ones are not the
// manager's and read as missing.
class WinRegistry : public Registry {
 public:
  std::optional<std::string> ReadString(RegistryHive hive, std::string_view key,
                                        std::string_view value_name) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_REGISTRY_WIN_H_
