#include "policy/black_list.h"

#include <algorithm>

#include "base/utf16.h"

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
  for (const std::string& entry : entries) {
    // Reading drops one CR before the LF, so an entry that ends in CR (read
    // from a line ending in two) keeps it only with one more.
    content.append(entry).append(!entry.empty() && entry.back() == '\r' ? "\r\n" : "\n");
  }
  return content;
}

bool AddListEntry(Files& files, const std::string& path, std::string_view text) {
  if (!IsStorableEntry(text)) return false;
  // A whole rewrite, not an append: a last line that lacks its line break
  // gets one instead of swallowing the entry, and a write that fails half
  // way leaves nothing of it.
  const auto with_text = [&](const std::optional<std::string>& content) -> std::optional<std::string> {
    std::string next = content.value_or("");
    if (!next.empty() && next.back() != '\n') next.push_back('\n');
    return next.append(text).append("\n");
  };
  return files.UpdateFile(path, with_text).ok();
}

bool RemoveListEntry(Files& files, const std::string& path, std::string_view text) {
  if (!IsStorableEntry(text)) return false;
  const auto without_text = [&](const std::optional<std::string>& content) -> std::optional<std::string> {
    if (!content) return std::nullopt;
    std::vector<std::string> kept = SplitListLines(*content);
    // A line that another program wrote in malformed UTF-8 reached the
    // browser repaired; in that form it can be removed too.
    const auto matches = [&](const std::string& line) {
      return line == text || (!IsWellFormedUtf8(line) && ToWellFormedUtf8(line) == text);
    };
    kept.erase(std::remove_if(kept.begin(), kept.end(), matches), kept.end());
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
