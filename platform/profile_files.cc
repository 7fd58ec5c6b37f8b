#include "platform/profile_files.h"

namespace zq {

ProfileText LoadProfile(Files& files, const std::string& path) {
  return ProfileText(files.ReadFile(path).value_or(""));
}

std::optional<std::string> ReadProfileString(Files& files, const std::string& path,
                                             std::string_view section, std::string_view key) {
  return LoadProfile(files, path).Find(section, key);
}

bool WriteProfileString(Files& files, const std::string& path, std::string_view section,
                        std::string_view key, std::string_view value) {
  return files.UpdateFile(path, [&](const std::optional<std::string>& content) {
    return ProfileText::WithValue(content.value_or(""), section, key, value);
  });
}

}  // namespace zq
