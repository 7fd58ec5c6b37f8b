// The operating system's version as major.minor.build.
#ifndef ZQ_ENV_OS_VERSION_H_
#define ZQ_ENV_OS_VERSION_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zq {

// The first three numbers of an operating system's release text
// ("6.1.0-18-amd64" gives "6.1.0"); numbers the release does not have read as 0 ("6.9-rc1" gives
// "6.9.0"). nullopt when it does not start with a number or a number has
// more than 7 digits.
std::optional<std::u16string> OsVersionFromRelease(std::string_view release);

// Fills `text` from the running system's release; false, with `text` unchanged, when
// the release cannot be learned or read.
bool GetOsVersionText(Platform& platform, std::u16string& text);

}  // namespace zq

#endif  // ZQ_ENV_OS_VERSION_H_
