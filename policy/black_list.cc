#include "policy/black_list.h"

#include <algorithm>

namespace zq {

bool IsStorableEntry(std::string_view text) {
  return text.size() < kMaxBlackListEntryBytes && text.find_first_of("\r\n") == std::string_view::npos;
}

std::vector<std::string> SplitListLines(std::string_view content) {
  std::vector<std::string> lines;
  while (!content.empty()) {
    const size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

std::string JoinListLines(const std::vector<std::string>& entries) {
  std::string content;
  for (const std::string& entry : entries) content.append(entry).push_back('\n');
  return content;
}

bool AddListEntry(Files& files, const std::string& path, std::string_view text) {
  if (!IsStorableEntry(text)) return false;
  std::string line(text);
  line.push_back('\n');
  return files.AppendToFile(path, line).ok();
}

bool RemoveListEntry(Files& files, const std::string& path, std::string_view text) {
  if (!IsStorableEntry(text)) return false;
  const auto without_text = [&](const std::optional<std::string>& content) -> std::optional<std::string> {
    if (!content) return std::nullopt;
    std::vector<std::string> kept = SplitListLines(*content);
    kept.erase(std::remove(kept.begin(), kept.end(), text), kept.end());
    return JoinListLines(kept);
  };
  return files.UpdateFile(path, without_text).ok();
}

bool ReadListEntries(Files& files, const std::string& path, std::vector<std::string>& entries) {
  const std::optional<std::string> content = files.ReadFile(path);
  if (!content) return false;
  entries = SplitListLines(*content);
  return true;
}

}  // namespace zq
