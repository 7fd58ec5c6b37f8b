#include "bug_handler/civil_time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace zq {
namespace {

TEST(CivilTimeTest, KnownMoments) {
  struct {
    const char* name;
    int64_t seconds;
    CivilTime time;
  } const cases[] = {
      {"epoch", 0, {1970, 1, 1, 0, 0, 0}},
      {"second_before_epoch", -1, {1969, 12, 31, 23, 59, 59}},
      {"leap_day_of_a_400_year", 951825600, {2000, 2, 29, 12, 0, 0}},
      {"day_after_it", 951868800, {2000, 3, 1, 0, 0, 0}},
      {"no_leap_day_in_2100", 4107542400, {2100, 3, 1, 0, 0, 0}},
      {"past_32_bits", 2147483648, {2038, 1, 19, 3, 14, 8}},
      {"end_of_a_year", 1798761599, {2026, 12, 31, 23, 59, 59}},
  };
  for (const auto& c : cases) {
    const CivilTime time = CivilTimeFromUnix(c.seconds);
    EXPECT_EQ(time.year, c.time.year) << c.name;
    EXPECT_EQ(time.month, c.time.month) << c.name;
    EXPECT_EQ(time.day, c.time.day) << c.name;
    EXPECT_EQ(time.hour, c.time.hour) << c.name;
    EXPECT_EQ(time.minute, c.time.minute) << c.name;
    EXPECT_EQ(time.second, c.time.second) << c.name;
  }
}

TEST(CivilTimeTest, AgreesWithGmtimeFrom1900To2200) {
  // A step of a day and a bit reaches every day of the year and every hour.
  for (int64_t seconds = -2208988800; seconds < 7258118400; seconds += 86400 + 3607) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    // 32-bit Windows has a 32-bit time_t, and its C library knows no time
    // before 1970: those are left to the table above.
    if (static_cast<int64_t>(t) != seconds) continue;
    const std::tm* converted = std::gmtime(&t);
    if (converted == nullptr && seconds < 0) continue;
    ASSERT_NE(converted, nullptr) << seconds;
    const std::tm expected = *converted;
    const CivilTime time = CivilTimeFromUnix(seconds);
    ASSERT_EQ(time.year, expected.tm_year + 1900) << seconds;
    ASSERT_EQ(time.month, expected.tm_mon + 1) << seconds;
    ASSERT_EQ(time.day, expected.tm_mday) << seconds;
    ASSERT_EQ(time.hour * 3600 + time.minute * 60 + time.second,
              expected.tm_hour * 3600 + expected.tm_min * 60 + expected.tm_sec)
        << seconds;
  }
}

}  // namespace
}  // namespace zq
