/*
 * Checks the UTF-8 and UTF-16 conversions on valid text in both directions and on malformed input,
 * where each maximal bad part becomes one U+FFFD. It also checks the in-place repair of UTF-8, and
 * the eight-byte ASCII scan at every position of a short text.
 */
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
      {"ascii_then_more", "ab\xC3\xA9z\xF0\x9F\x98\x80", u"ab\u00E9z\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(WideToUtf8(c.utf16), c.utf8) << c.name;
  }
}

TEST(Utf16Test, ReplacesMalformedInput) {
  // C0 and F5 are never lead bytes, and A0 after ED is out of range, so each sequence stops at its
  // lead and every continuation byte after it is a stray of its own: two, three and two
  // replacements. A truncated E2 82 is one maximal part and gives one replacement.
  const Case cases[] = {
      {"stray_continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated_at_end", "a\xE2\x82", u"a\uFFFD"},
      {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond_unicode", "\xF5\x80", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.utf16) << c.name;
  // A high surrogate with no low one after it, and a low one alone, each become EF BF BD, the
  // UTF-8 of U+FFFD.
  EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(WideToUtf8(u"x" + std::u16string(1, char16_t(0xDC00))), "x\xEF\xBF\xBD");
}

TEST(Utf16Test, RepairsMalformedUtf8AndKeepsTheRest) {
  struct {
    const char* name;
    std::string text;
    std::string repaired;  // empty: the text is well formed and stays
  } const cases[] = {
      {"empty", "", ""},
      {"ascii_and_nul", std::string("a\0b", 3), ""},
      {"every_length", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", ""},
      {"replacement_character_itself", "\xEF\xBF\xBD", ""},
      {"highest_code_point", "\xF4\x8F\xBF\xBF", ""},
      {"encoded_low_surrogate", "\xED\xB0\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},
      {"stray_continuation", "a\x80z", "a\xEF\xBF\xBDz"},
      {"truncated_at_end", "a\xE2\x82", "a\xEF\xBF\xBD"},
      {"truncated_before_ascii", "\xF0\x9F\x98z", "\xEF\xBF\xBDz"},
      {"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"beyond_unicode", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // F0 9F 98 before z is one replacement, and z is kept because it fails the continuation check
  // without being consumed. F4 90 fails F4's second-byte range, which gives one replacement for F4
  // and one for each of the three strays.
  for (const auto& c : cases) {
    EXPECT_EQ(IsWellFormedUtf8(c.text), c.repaired.empty()) << c.name;
    EXPECT_EQ(ToWellFormedUtf8(c.text), c.repaired.empty() ? c.text : c.repaired) << c.name;
    EXPECT_TRUE(IsWellFormedUtf8(ToWellFormedUtf8(c.text))) << c.name;
  }
}

// ASCII is skipped eight bytes at a time: a byte that is not ASCII is found
// at every place in and around those words.
TEST(Utf16Test, FindsTheFirstNonAsciiByteAnywhere) {
  // Twenty bytes are two whole eight-byte words and a four-byte tail, so the bad byte is placed
  // both where the word loop finds it and where the byte loop does.
  const std::string ascii(20, 'a');
  for (size_t at = 0; at < ascii.size(); ++at) {
    std::string text = ascii;
    text[at] = '\x80';
    EXPECT_EQ(AsciiPrefixLength(text), at) << at;
    EXPECT_FALSE(IsWellFormedUtf8(text)) << at;
    EXPECT_EQ(Utf8ToWide(text), Utf8ToWide(ascii.substr(0, at)) + u"\uFFFD" + Utf8ToWide(ascii.substr(at + 1))) << at;
  }
  EXPECT_EQ(AsciiPrefixLength(ascii), ascii.size());
  EXPECT_EQ(AsciiPrefixLength(""), 0u);
}

}  // namespace
}  // namespace zq
