#include "platform/profile_files.h"

namespace zq {

// UTF-8 already; the parser skips a byte-order mark.
std::string DecodeProfileFile(std::string bytes) { return bytes; }

ProfileText LoadProfile(Files& files, const std::string& path) {
  return ProfileText(files.ReadFile(path).value_or(""));
}

std::optional<std::string> ReadProfileString(Files& files, const std::string& path,
                                             std::string_view section, std::string_view key) {
  return LoadProfile(files, path).Find(section, key);
}

Status WriteProfileString(Files& files, const std::string& path, std::string_view section,
                          std::string_view key, std::string_view value) {
  return WriteProfileStringIf(files, path, section, key, value, [](const std::optional<std::string>&) { return true; });
}

Status WriteProfileStringIf(Files& files, const std::string& path, std::string_view section,
                            std::string_view key, std::string_view value,
                            const std::function<bool(const std::optional<std::string>& stored)>& still_wanted) {
  return files.UpdateFile(path, [&](const std::optional<std::string>& content) -> std::optional<std::string> {
    const std::string text = content.value_or("");
    if (!still_wanted(ProfileText(text).Find(section, key))) return std::nullopt;
    return ProfileText::WithValue(text, section, key, value);
  });
}

}  // namespace zq
