// The INI text rules: parse, write one key, parse again. The key must read
// back as written and every other key of every section must stay as it was.
// Input: section NUL key NUL value NUL content.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "base/ascii_case.h"
#include "fuzz/fuzz_input.h"
#include "platform/profile_text.h"

namespace zq {
namespace {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A value as a reader gets it back: trimmed, and without matching quotes.
std::string AsRead(std::string_view value) {
  value = Trim(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// Every name that a line of `content` could give a section, lowered: more
// than the parser takes is harmless, since unknown sections read as empty.
void AddSectionNames(std::string_view content, std::set<std::string>& names) {
  while (!content.empty()) {
    const size_t end = content.find('\n');
    const std::string_view line = Trim(content.substr(0, end));
    if (line.find('[') != std::string_view::npos) {
      const std::string_view inside = line.substr(line.find('[') + 1);
      names.insert(LowerAscii(Trim(inside.substr(0, inside.find(']')))));
      names.insert(LowerAscii(Trim(inside.substr(0, inside.rfind(']')))));
    }
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  const std::vector<std::string_view> fields = SplitFields(InputText(data, size), 4);
  const std::string_view section = fields[0], key = fields[1], value = fields[2], content = fields[3];
  const ProfileText before(content);
  const std::optional<std::string> written = ProfileText::WithValue(content, section, key, value);
  if (!written) return 0;
  const ProfileText after(*written);
  Require(after.Find(section, key) == AsRead(value), "the key reads back as written");
  Require(ProfileText::WithValue(*written, section, key, value) == written, "writing the same value again changes nothing");

  std::set<std::string> sections = {LowerAscii(Trim(section))};
  AddSectionNames(content, sections);
  AddSectionNames(*written, sections);
  const std::string written_section = LowerAscii(Trim(section));
  const std::string written_key = LowerAscii(Trim(key));
  for (const std::string& name : sections) {
    std::set<std::string> keys;
    for (const std::string& k : before.KeyNames(name)) keys.insert(k);
    for (const std::string& k : after.KeyNames(name)) keys.insert(k);
    for (const std::string& k : keys) {
      if (name == written_section && k == written_key) continue;
      Require(before.Find(name, k) == after.Find(name, k), "every other key keeps its value");
    }
  }
  return 0;
}
