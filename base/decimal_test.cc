#include "base/decimal.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

TEST(DecimalTest, ConvertsLikeTheSystemDecimalReader) {
  struct {
    const char16_t* text;
    int32_t value;
  } const cases[] = {
      {u"0", 0},       {u"1", 1},          {u"2", 2},        {u"  7", 7},           {u"\t+8", 8},
      {u"-3", -3},     {u"12abc", 12},     {u"abc", 0},      {u"", 0},              {u"- 1", 0},
      {u"1.9", 1},     {u"007", 7},        {u"4294967295", INT32_MAX}, {u"-99999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimalInt(c.text), c.value);
}

}  // namespace
}  // namespace zq
