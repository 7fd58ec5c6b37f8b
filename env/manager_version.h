// The installed download manager's version, from its registry key.
#ifndef ZQ_ENV_MANAGER_VERSION_H_
#define ZQ_ENV_MANAGER_VERSION_H_

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace zq {

// The value is read into 512 bytes, terminator included: at most this many
// UTF-16 units of text.
constexpr size_t kMaxManagerVersion = 255;

// Fills `version` from the value "Version" of the manager's key under
// HKEY_LOCAL_MACHINE. False, with `version` unchanged, when the key or value
// is missing, the text is empty or it is longer than kMaxManagerVersion.
bool GetManagerVersion(Platform& platform, std::u16string& version);

}  // namespace zq

#endif  // ZQ_ENV_MANAGER_VERSION_H_
