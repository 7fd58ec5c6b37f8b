// The switch files: "1" or "0", no line break.
#ifndef ZQ_POLICY_SWITCH_FILE_H_
#define ZQ_POLICY_SWITCH_FILE_H_

#include <optional>
#include <string>

#include "platform/files.h"

namespace zq {

// Reads a boolean as a stream does in numeric form: white space skipped, then
// a decimal number that must be 0 or 1. Anything else, empty text included,
// gives nullopt.
std::optional<bool> ParseSwitch(const std::string& content);

// The stored switch; nullopt when the file is missing, not a regular file,
// unreadable, or holds no 0 or 1.
std::optional<bool> ReadSwitchFile(Files& files, const std::string& path);

// Replaces the file with "1" or "0"; false when it cannot be written.
bool WriteSwitchFile(Files& files, const std::string& path, bool value);

}  // namespace zq

#endif  // ZQ_POLICY_SWITCH_FILE_H_
