/*
 * Checks ParseSwitch against a table of contents, each paired with its expected result.
 */
#include "policy/switch_file.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

// The table shows trailing text being ignored ("1abc", "0\n") and signs and leading zeros being
// accepted, while 2, -1 and an overflowing number give nullopt.
TEST(SwitchFileTest, ReadsOnlyZeroOrOneAsAStreamDoes) {
  struct {
    const char* content;
    std::optional<bool> value;
  } const cases[] = {
      {"1", true},     {"0", false},        {" \n\t1", true},   {"0\n", false},
      {"1abc", true},  {"01", true},        {"+1", true},       {"-0", false},
      {"", std::nullopt}, {"2", std::nullopt}, {"-1", std::nullopt}, {"true", std::nullopt},
      {"word", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSwitch(c.content), c.value) << '"' << c.content << '"';
}

}  // namespace
}  // namespace zq
