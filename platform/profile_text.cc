/*
 * Parses INI text into lowered section names that map to lowered key names and their values, and
 * rewrites one key in raw text. Both paths share SplitLines, which classifies each line once as a
 * section header, a key line or anything else. The constructor keeps the first of each section and
 * key. WithValue uses the same first-wins rule to find the line to replace or the place to insert,
 * then rebuilds the text from the untouched line texts.
 */
#include "platform/profile_text.h"

#include <vector>

#include "base/ascii_case.h"

namespace zq {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // For two spaces, "a b" and a tab, the first kept index is 2 and the last is 4, so the result is
  // "a b".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view Unquote(std::string_view value) {
  // At least two characters are needed, so a lone quote stays. A value like "x' keeps both quotes
  // because its ends differ.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// One line of the file, without its line end.
struct Line {
  std::string_view text;
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed and unquoted
};

std::vector<Line> SplitLines(std::string_view content) {
  // The mark is skipped only at the very start, so it never joins the first line's text.
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) content.remove_prefix(kByteOrderMark.size());
  std::vector<Line> lines;
  while (!content.empty()) {
    const size_t end = content.find('\n');
    Line line;
    line.text = content.substr(0, end);
    // Only one CR is dropped, so a line ending in CR CR keeps one CR in its text.
    if (!line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    const std::string_view trimmed = Trim(line.text);
    // A leading bracket makes the line a section even when it also holds an equals sign. With no
    // closing bracket, find gives npos, and npos - 1 takes the rest of the line as the name.
    if (!trimmed.empty() && trimmed.front() == '[') {
      line.kind = Line::kSection;
      line.name = Trim(trimmed.substr(1, trimmed.find(']') - 1));
    } else if (const size_t equals = trimmed.find('='); equals != std::string_view::npos) {
      line.kind = Line::kKey;
      line.name = Trim(trimmed.substr(0, equals));
      line.value = Unquote(Trim(trimmed.substr(equals + 1)));
    }
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

bool IsOneLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

ProfileText::ProfileText(std::string_view content) {
  std::unordered_map<std::string, std::string>* current = nullptr;
  for (const Line& line : SplitLines(content)) {
    if (line.kind == Line::kSection) {
      // A repeated section is not read: the first one wins.
      const auto [entry, added] = sections_.try_emplace(LowerAscii(line.name));
      // Keys before the first section, and keys in a repeated section, are dropped because current
      // is null there.
      current = added ? &entry->second : nullptr;
    } else if (line.kind == Line::kKey && current != nullptr) {
      // try_emplace keeps the first of two equal keys.
      current->try_emplace(LowerAscii(line.name), line.value);
    }
  }
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const {
  const std::string* value = Value(section, key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

const std::string* ProfileText::Value(std::string_view section, std::string_view key) const {
  const auto found_section = sections_.find(LowerAscii(Trim(section)));
  if (found_section == sections_.end()) return nullptr;
  const auto found_key = found_section->second.find(LowerAscii(Trim(key)));
  if (found_key == found_section->second.end()) return nullptr;
  return &found_key->second;
}

std::vector<std::string> ProfileText::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const auto found = sections_.find(LowerAscii(Trim(section)));
  if (found == sections_.end()) return names;
  for (const auto& entry : found->second) names.push_back(entry.first);
  return names;
}

std::optional<std::string> ProfileText::WithValue(std::string_view content, std::string_view section,
                                                  std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty() || !IsOneLine(section) || !IsOneLine(key) || !IsOneLine(value) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos || key.front() == '[') {
    return std::nullopt;
  }
  const std::string wanted_section = LowerAscii(section);
  const std::string wanted_key = LowerAscii(key);
  const std::string new_line = std::string(key) + "=" + std::string(value);

  const std::vector<Line> lines = SplitLines(content);
  size_t replace = lines.size();     // the key's line
  size_t insert_after = lines.size(); // last non-blank line of the section
  bool in_section = false;
  bool section_seen = false;
  for (size_t i = 0; i < lines.size() && replace == lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == Line::kSection) {
      // Reaching the next header ends the wanted section. A later equal section is never entered,
      // which matches how the constructor reads.
      if (section_seen && in_section) break;
      in_section = !section_seen && LowerAscii(line.name) == wanted_section;
      // Pointing insert_after at the header puts the key right after it when the section holds
      // only blank lines.
      if (in_section) section_seen = true, insert_after = i;
      continue;
    }
    if (!in_section) continue;
    if (line.kind == Line::kKey && LowerAscii(line.name) == wanted_key) replace = i;
    // Blank lines do not move insert_after, so a new key goes before the blank lines that end the
    // section.
    if (!Trim(line.text).empty()) insert_after = i;
  }

  std::string result;
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) result = kByteOrderMark;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = i == replace ? std::string_view(new_line) : lines[i].text;
    // Reading drops one CR before the LF, so a line whose own text ends in
    // CR keeps it only with one more.
    result.append(text).append(!text.empty() && text.back() == '\r' ? "\r\n" : "\n");
    if (replace == lines.size() && section_seen && i == insert_after) result.append(new_line).push_back('\n');
  }
  // A missing section is appended last, under the trimmed name as the caller gave it. The loop
  // above has already ended every kept line, so the header starts its own line.
  if (!section_seen) result.append("[").append(section).append("]\n").append(new_line).push_back('\n');
  return result;
}

}  // namespace zq
