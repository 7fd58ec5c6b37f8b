#include "setup/agent_registration.h"

#include <vector>

#include "base/ascii_case.h"
#include "platform/profile_text.h"

namespace zq {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string ProgIdSection() { return std::string(kAgentProgId) + "\\CLSID"; }
std::string ServerSection(std::string_view class_id) {
  return "CLSID\\" + std::string(class_id) + "\\InprocServer32";
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// One line of a file, its line end included, and what it opens or sets as
// the INI reader sees it.
struct Line {
  std::string_view raw;
  std::optional<std::string> section;  // lowered name of the section it opens
  std::optional<std::string> key;      // lowered name of the key it sets
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    end = end == std::string_view::npos ? content.size() : end + 1;
    Line line{content.substr(start, end - start), std::nullopt, std::nullopt};
    const std::string_view trimmed = Trim(line.raw);
    if (!trimmed.empty() && trimmed.front() == '[') {
      line.section = LowerAscii(Trim(trimmed.substr(1, trimmed.find(']') - 1)));
    } else if (const size_t equals = trimmed.find('='); equals != std::string_view::npos) {
      line.key = LowerAscii(Trim(trimmed.substr(0, equals)));
    }
    lines.push_back(std::move(line));
    start = end;
  }
  return lines;
}

std::string_view LineEndOf(std::string_view raw) {
  if (raw.size() >= 2 && raw.substr(raw.size() - 2) == "\r\n") return "\r\n";
  return "\n";
}

// `content` with the default value of `section` set to `value`: its line
// replaced (keeping its line end), or put first in the section, or the
// section appended. Every other byte stays.
std::string WithDefaultValue(std::string_view content, const std::string& section, const std::string& value) {
  std::string prefix;
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    prefix = kByteOrderMark;
    content.remove_prefix(kByteOrderMark.size());
  }
  const std::vector<Line> lines = SplitLines(content);
  const std::string wanted = LowerAscii(section);
  size_t opening = lines.size();
  size_t setting = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].section) {
      if (opening != lines.size()) break;  // the first such section is the one read
      if (*lines[i].section == wanted) opening = i;
    } else if (opening != lines.size() && lines[i].key == "@") {
      setting = i;
      break;
    }
  }
  std::string result = prefix;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == setting) {
      result.append("@=").append(value).append(LineEndOf(lines[i].raw));
      continue;
    }
    result.append(lines[i].raw);
    if (i == opening && setting == lines.size()) {
      if (result.back() != '\n') result.push_back('\n');
      result.append("@=").append(value).append(LineEndOf(lines[i].raw));
    }
  }
  if (opening == lines.size()) {
    if (!result.empty() && result != prefix && result.back() != '\n') result.push_back('\n');
    result.append("[").append(section).append("]\n@=").append(value).append("\n");
  }
  return result;
}

}  // namespace

AgentEntries ReadAgentEntries(std::string_view content) {
  const ProfileText profile(content);
  AgentEntries entries;
  entries.class_id = profile.Find(ProgIdSection(), "@");
  if (entries.class_id) entries.library = profile.Find(ServerSection(*entries.class_id), "@");
  return entries;
}

bool IsOurClassId(std::string_view class_id) { return LowerAscii(Trim(class_id)) == LowerAscii(kAgentClassId); }

std::string RegistrationConflict(const AgentEntries& entries, const std::string& library) {
  if (entries.class_id && !IsOurClassId(*entries.class_id)) {
    return std::string(kAgentProgId) + " is registered to another program's class id " + *entries.class_id +
           (entries.library ? " (" + *entries.library + ")" : "");
  }
  if (entries.class_id && entries.library && *entries.library != library) {
    return std::string(kAgentProgId) + " is registered to another library, " + *entries.library;
  }
  return "";
}

std::optional<std::string> WithAgent(std::string_view content, const std::string& library) {
  // The reader takes the value trimmed and unquoted: a path must keep its
  // spaces and quotes at either end, and fit one line.
  if (library.empty() || library.find_first_of("\r\n") != std::string::npos || library != Trim(library) ||
      library.front() == '"' || library.front() == '\'') {
    return std::nullopt;
  }
  return WithDefaultValue(WithDefaultValue(content, ProgIdSection(), kAgentClassId), ServerSection(kAgentClassId),
                          library);
}

std::string WithoutAgent(std::string_view content) {
  std::string result;
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    result = kByteOrderMark;
    content.remove_prefix(kByteOrderMark.size());
  }
  const std::string prog_id = LowerAscii(ProgIdSection());
  const std::string server = LowerAscii(ServerSection(kAgentClassId));
  // Each section runs from its opening line to the next one; lines before
  // the first belong to none and stay.
  const std::vector<Line> lines = SplitLines(content);
  for (size_t i = 0; i < lines.size();) {
    size_t end = i + 1;
    while (end < lines.size() && !lines[end].section) ++end;
    const std::string_view text(lines[i].raw.data(),
                                static_cast<size_t>(lines[end - 1].raw.data() + lines[end - 1].raw.size() -
                                                    lines[i].raw.data()));
    bool ours = lines[i].section == server;
    if (lines[i].section == prog_id) {
      const std::optional<std::string> class_id = ProfileText(text).Find(ProgIdSection(), "@");
      ours = class_id && IsOurClassId(*class_id);
    }
    if (!ours) result.append(text);
    i = end;
  }
  return result;
}

bool IsBlankProfile(std::string_view content) {
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) content.remove_prefix(kByteOrderMark.size());
  return content.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace zq
