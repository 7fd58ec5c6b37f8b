/*
 * Matches UTF-16 text against a pattern in one forward pass that never backtracks. Each pattern
 * character sets a mode, and the loop consumes text under that mode. A final check then compares
 * the characters left at both positions, with kEnd standing past either end.
 */
#include "policy/wildcard_match.h"

namespace zq {
namespace {

enum class Mode { kLiteral, kOne, kStar };

// The end of a text reads as a character that equals only the end.
constexpr char32_t kEnd = 0x110000;

char32_t At(std::u16string_view text, size_t at) { return at < text.size() ? text[at] : kEnd; }

}  // namespace

bool WildcardMatch(std::u16string_view text, std::u16string_view pattern) {
  size_t t = 0;
  size_t p = 0;
  size_t star_mark = 0;
  Mode mode = Mode::kLiteral;
  bool ok = true;
  while (ok && p < pattern.size()) {
    if (pattern[p] == u'*') {
      mode = Mode::kStar;
      star_mark = p + 1;
    } else {
      mode = pattern[p] == u'?' ? Mode::kOne : Mode::kLiteral;
    }
    if (t >= text.size()) break;
    switch (mode) {
      case Mode::kLiteral:
        ok = text[t] == pattern[p];
        ++t, ++p;
        break;
      case Mode::kOne:
        ok = true;
        ++t, ++p;
        break;
      case Mode::kStar:
        ok = true;
        ++t;
        // Leaving the star needs the text character after the one just taken to equal the
        // character after the star, so "*.c" leaves at the first "." of "a.b.c" and then fails on
        // "b".
        if (At(text, t) == At(pattern, star_mark)) ++p;
        break;
    }
  }
  switch (mode) {
    case Mode::kStar:
      return At(text, t) == At(pattern, star_mark);
    case Mode::kOne:
      return At(text, t) == At(pattern, p);
    case Mode::kLiteral:
      break;
  }
  return ok && At(text, t) == At(pattern, p);
}

}  // namespace zq
