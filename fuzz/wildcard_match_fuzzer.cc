// WildcardMatch against a plain recursive matcher of the same rules.
// Input: text NUL pattern, UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/utf16.h"
#include "fuzz/fuzz_input.h"
#include "policy/wildcard_match.h"

namespace zq {
namespace {

// The rules, one pattern character at a time: a literal or "?" takes one
// text character; a "*" takes at least one and stops, for good, before the
// first text character equal to the pattern character after it (or at the
// end of the text when the star ends the pattern), where the rest of the
// pattern must match from that character on. A star meeting the end of the
// text matches only as the last pattern character.
bool Matches(std::u16string_view text, std::u16string_view pattern) {
  if (pattern.empty()) return text.empty();
  if (text.empty()) return pattern == u"*";
  if (pattern[0] == u'?') return Matches(text.substr(1), pattern.substr(1));
  if (pattern[0] != u'*') return text[0] == pattern[0] && Matches(text.substr(1), pattern.substr(1));
  const std::u16string_view rest = pattern.substr(1);
  if (rest.empty()) return true;
  const size_t stop = text.find(rest[0], 1);
  return stop != std::u16string_view::npos && Matches(text.substr(stop), rest);
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  const std::vector<std::string_view> fields = SplitFields(InputText(data, size), 2);
  const std::u16string text = Utf8ToWide(fields[0]);
  const std::u16string pattern = Utf8ToWide(fields[1]);
  Require(WildcardMatch(text, pattern) == Matches(text, pattern), "WildcardMatch agrees with the recursive matcher");
  return 0;
}
