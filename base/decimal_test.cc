/*
 * Table tests of both decimal parsers. Each case is named in its failure message.
 */
#include "base/decimal.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

// "- 1" gives 0 because the sign is taken, then the space stops the digits. "4294967295" clamps to
// INT32_MAX.
TEST(DecimalTest, ReadsLeadingSpaceSignAndDigits) {
  struct {
    const char* name;
    const char16_t* text;
    int32_t value;
  } const cases[] = {
      {"zero", u"0", 0},
      {"one", u"1", 1},
      {"two", u"2", 2},
      {"leading_spaces", u"  7", 7},
      {"tab_and_plus", u"\t+8", 8},
      {"minus", u"-3", -3},
      {"stops_at_a_letter", u"12abc", 12},
      {"no_digits", u"abc", 0},
      {"empty", u"", 0},
      {"space_after_the_sign", u"- 1", 0},
      {"stops_at_a_dot", u"1.9", 1},
      {"leading_zeros", u"007", 7},
      {"clamped_high", u"4294967295", INT32_MAX},
      {"clamped_low", u"-99999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimalInt(c.text), c.value) << c.name;
}

// "1000000000" would fit an int32, but it is refused by length alone, before any digit is read.
TEST(DecimalTest, PlainDecimalIsDigitsOnly) {
  struct {
    const char* name;
    const char* text;
    std::optional<int32_t> value;
  } const cases[] = {
      {"zero", "0", 0},
      {"leading_zeros", "007", 7},
      {"nine_digits", "999999999", 999999999},
      {"ten_digits", "1000000000", std::nullopt},
      {"empty", "", std::nullopt},
      {"plus", "+1", std::nullopt},
      {"minus", "-1", std::nullopt},
      {"leading_space", " 1", std::nullopt},
      {"trailing_line_feed", "1\n", std::nullopt},
      {"digits_then_letters", "12abc", std::nullopt},
      {"hex", "0x1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePlainDecimal(c.text), c.value) << c.name;
}

}  // namespace
}  // namespace zq
