#include "base/utf16.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

struct Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf16Test, RoundTripsValidText) {
  const Case cases[] = {
      {"empty", "", u""},
      {"ascii", "abc", u"abc"},
      {"two_byte", "\xC3\xA9", u"\u00E9"},
      {"three_byte", "\xE2\x82\xAC", u"\u20AC"},
      {"surrogate_pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"nul_inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(WideToUtf8(c.utf16), c.utf8) << c.name;
  }
}

TEST(Utf16Test, ReplacesMalformedInput) {
  const Case cases[] = {
      {"stray_continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated_at_end", "a\xE2\x82", u"a\uFFFD"},
      {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond_unicode", "\xF5\x80", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.utf16) << c.name;
  EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace zq
