#include "policy/wildcard_match.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

TEST(WildcardMatchTest, Table) {
  struct {
    const char16_t* text;
    const char16_t* pattern;
    bool matches;
  } const cases[] = {
      {u"", u"", true},
      {u"a", u"", false},
      {u"", u"a", false},
      {u"abc", u"abc", true},
      {u"abc", u"abC", false},
      {u"abc", u"ab", false},
      {u"ab", u"abc", false},
      {u"abc", u"a?c", true},
      {u"ac", u"a?c", false},
      {u"a", u"a?", false},
      {u"ab.c", u"*.c", true},
      {u"a.b.c", u"*.c", false},  // the star stops at the first "." and never goes back
      {u"a", u"a*", true},        // a final star takes an empty rest
      {u"abcdef", u"a*", true},
      {u"", u"*", true},
      {u"x", u"*", true},
      {u"a", u"*a", false},       // a star inside takes at least one character
      {u"ba", u"*a", true},
      {u"ax?c", u"a*?c", true},   // only a plain "?" ends the star
      {u"axyc", u"a*?c", false},
      {u"ax*c", u"a**c", true},   // and only a plain "*"
      {u"axyc", u"a**c", false},
      {u"http://x.com/f.zip", u"http://*/*.zip", true},
      {u"http://x.com/a.b.zip", u"http://*/*.zip", false},
      {u"http://x.com/f.zip", u"*.zip", false},  // stops at the first "."
      {u"http://xcom/f.zip", u"*.zip", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.matches)
        << "text \"" << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
        << "\" pattern \"" << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern))
        << "\"";
  }
}

}  // namespace
}  // namespace zq
