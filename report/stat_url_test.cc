/*
 * Tables cover the extension split, byte escaping and URL formatting. The last table steps the
 * version length across the 1,023-unit cut to show which tail is lost.
 */
#include "report/stat_url.h"

#include <gtest/gtest.h>

#include "base/utf16.h"

namespace zq {
namespace {

TEST(StatUrlTest, ExtensionFromTheLastDot) {
  struct {
    const char* name;
    const char16_t* file;
    const char16_t* extension;
  } const cases[] = {
      {"one_dot", u"a.zip", u".zip"},
      {"last_of_two_dots", u"a.tar.gz", u".gz"},
      {"dot_at_the_end", u"a.", u"."},
      {"no_dot", u"none", u""},
      {"empty", u"", u""},
      {"dot_first", u".hidden", u".hidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(LaunchSourceExtension(c.file), c.extension) << c.name;
}

TEST(StatUrlTest, EscapesByteByByte) {
  struct {
    const char* name;
    std::string url;
    const char* escaped;
  } const cases[] = {
      {"empty", "", ""},
      {"kept_characters", "AZaz09~!@#$&*()_+=-';/.,?:", "AZaz09~!@#$&*()_+=-';/.,?:"},
      {"space_and_percent", "a b%c", "a%20b%25c"},
      {"other_punctuation", "\"<>\\^`{|}[]", "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
      {"utf8_bytes_one_by_one", "\xC3\xA9", "%C3%A9"},
      {"control_delete_and_high_bytes", std::string("\x01\x7F\xFF", 3), "%01%7F%FF"},
  };
  // Escaping works on bytes as given, so é in UTF-8 becomes two escapes. 0x7F and 0xFF show that
  // DEL and bytes above 0x7F are escaped too, read as unsigned char.
  for (const auto& c : cases) EXPECT_EQ(EscapeStatUrl(c.url), c.escaped) << c.name;
}

TEST(StatUrlTest, FormatsAndCutsTheUrl) {
  // A negative launch source keeps its minus sign, and building inserts every value as given,
  // without escaping.
  EXPECT_EQ(WideToUtf8(BuildLaunchSourceUrl(-5, u".gz", u"1.2", u"PEER")),
            "http://stat.quorrel.example:8080/?aid=1021&id=869&val1=-5&val2=.gz&val3=1.2&val4=PEER");
  // Without a version the URL takes 78 units, so a version of 945 makes
  // 1,023, the most a formatted URL holds.
  ASSERT_EQ(BuildLaunchSourceUrl(1, u"", u"", u"PEER").size(), 78u);
  struct {
    const char* name;
    size_t version_units;
    size_t url_units;
    const char16_t* ending;
  } const cases[] = {
      {"one_short_of_the_limit", 944, 1022, u"v&val4=PEER"},
      {"at_the_limit", 945, 1023, u"v&val4=PEER"},
      {"one_over", 946, 1023, u"v&val4=PEE"},
      {"far_over", 2000, 1023, u"vvvvvvvvvv"},
  };
  // With 946 units the URL would be 1,024 long, so only the final "R" of PEER is cut. At 2,000
  // units the whole "&val4=PEER" and part of the version are gone, leaving only v's at the end.
  for (const auto& c : cases) {
    const std::u16string url = BuildLaunchSourceUrl(1, u"", std::u16string(c.version_units, u'v'), u"PEER");
    EXPECT_EQ(url.size(), c.url_units) << c.name;
    const std::u16string ending = c.ending;
    EXPECT_EQ(url.substr(url.size() - ending.size()), ending) << c.name;
  }
}

}  // namespace
}  // namespace zq
