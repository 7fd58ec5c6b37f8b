/*
 * Stores a switch as file text: reading parses whatever the file holds, and writing replaces it
 * through the file layer's update callback.
 */
#include "policy/switch_file.h"

#include <sstream>

namespace zq {

std::optional<bool> ParseSwitch(const std::string& content) {
  std::istringstream stream(content);
  bool value;
  if (!(stream >> value)) return std::nullopt;
  return value;
}

std::optional<bool> ReadSwitchFile(Files& files, const std::string& path) {
  const std::optional<std::string> content = files.ReadFile(path);
  if (!content) return std::nullopt;
  return ParseSwitch(*content);
}

bool WriteSwitchFile(Files& files, const std::string& path, bool value) {
  // The callback ignores the current content and always supplies "1" or "0", whatever was there
  // before, including nothing.
  const auto content = [value](const std::optional<std::string>&) {
    return std::optional<std::string>(value ? "1" : "0");
  };
  return files.UpdateFile(path, content).ok();
}

}  // namespace zq
