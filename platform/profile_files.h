// INI files read and written one key at a time, each call going to the file
// afresh with nothing kept between calls, on top of the shared-file facility:
// every write replaces the file atomically under the lock every host process
// takes, so concurrent writers of different keys lose none of them. A file
// keeps the encoding it has, which `codec` reads and writes.
#ifndef ZQ_PLATFORM_PROFILE_FILES_H_
#define ZQ_PLATFORM_PROFILE_FILES_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/files.h"
#include "platform/profile_codec.h"
#include "platform/profile_text.h"

namespace zq {

// The whole file parsed; empty when it is missing or unreadable.
ProfileText LoadProfile(Files& files, ProfileCodec& codec, const std::string& path);

// nullopt when the file, the section or the key is missing.
std::optional<std::string> ReadProfileString(Files& files, ProfileCodec& codec, const std::string& path,
                                             std::string_view section, std::string_view key);

// Creates the file when its folder exists. Fails when the folder is missing,
// the value cannot be written as one line or has no form in the file's
// encoding, or the write fails.
Status WriteProfileString(Files& files, ProfileCodec& codec, const std::string& path, std::string_view section,
                          std::string_view key, std::string_view value);

// Writes `value` only if `still_wanted` agrees, asked with the key's value
// (nullopt when missing) as it is under the writers' lock: a write decided
// on an earlier read does not overwrite what another process wrote since.
// Fails when nothing was written.
Status WriteProfileStringIf(Files& files, ProfileCodec& codec, const std::string& path, std::string_view section,
                            std::string_view key, std::string_view value,
                            const std::function<bool(const std::optional<std::string>& stored)>& still_wanted);

}  // namespace zq

#endif  // ZQ_PLATFORM_PROFILE_FILES_H_
