// INI files read and written one key at a time, as the system's profile
// functions do, on top of the shared-file facility: every write replaces the
// file atomically under the lock every host process takes, so concurrent
// writers of different keys lose none of them.
#ifndef ZQ_PLATFORM_PROFILE_FILES_H_
#define ZQ_PLATFORM_PROFILE_FILES_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/profile_text.h"

namespace zq {

// The whole file parsed; empty when it is missing or unreadable.
ProfileText LoadProfile(Files& files, const std::string& path);

// nullopt when the file, the section or the key is missing.
std::optional<std::string> ReadProfileString(Files& files, const std::string& path,
                                             std::string_view section, std::string_view key);

// Creates the file when its folder exists. False when the folder is missing,
// the value cannot be written as one line, or the write fails.
bool WriteProfileString(Files& files, const std::string& path, std::string_view section,
                        std::string_view key, std::string_view value);

}  // namespace zq

#endif  // ZQ_PLATFORM_PROFILE_FILES_H_
