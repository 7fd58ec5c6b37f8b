/*
 * Checks that FormatReportName writes plain, zero-padded, retry-numbered and year-clamped names,
 * that IsReportName accepts each name formatted, and that a buffer too small is refused. It then
 * lists near-miss names that IsReportName must refuse.
 */
#include "platform/linux/bug_handler/report_name.h"

#include <gtest/gtest.h>

#include <string>

namespace zq {
namespace {

TEST(ReportNameTest, Format) {
  struct {
    const char* name;
    CivilTime time;
    uint64_t pid;
    unsigned attempt;
    const char* expected;
  } const cases[] = {
      {"plain", {2026, 12, 13, 3, 17, 0}, 4242, 0, "zq_ext_chrome-20261213-031700-4242.txt"},
      {"padded", {987, 1, 2, 3, 4, 5}, 1, 0, "zq_ext_chrome-09870102-030405-1.txt"},
      {"name_taken", {2026, 12, 13, 3, 17, 0}, 4242, 2, "zq_ext_chrome-20261213-031700-4242-2.txt"},
      {"year_past_9999", {12026, 1, 1, 0, 0, 0}, 7, 0, "zq_ext_chrome-99990101-000000-7.txt"},
  };
  for (const auto& c : cases) {
    FixedTextBuffer<256> name;
    EXPECT_TRUE(FormatReportName(name, "zq_ext_chrome", c.time, c.pid, c.attempt)) << c.name;
    EXPECT_STREQ(name.c_str(), c.expected) << c.name;
    // Every formatted name must be accepted by IsReportName again.
    EXPECT_TRUE(IsReportName(name.c_str(), "zq_ext_chrome")) << c.name;
  }
  // The plain name is 38 characters, more than this buffer holds, so formatting must fail.
  FixedTextBuffer<20> small;
  EXPECT_FALSE(FormatReportName(small, "zq_ext_chrome", {2026, 12, 13, 3, 17, 0}, 4242, 0)) << "cut";
}

TEST(ReportNameTest, RefusesOtherNames) {
  const char* const refused[] = {
      "zq_ext_chrome-20261213-031700-.txt",        // no pid
      "zq_ext_chrome-2026121-031700-42.txt",       // short date
      "zq_ext_chrome-20261213-0317000-42.txt",     // long time
      "zq_ext_chrome-20261213-031700-42.txt.bak",  // more after
      "zq_ext_chrome-20261213-031700-42-.txt",     // empty number
      "zq_ext_chrome-20261213-031700-42-1-1.txt",  // two numbers
      "zq_ext_chrome-20261213-031700-4x.txt",
      "zq_ext_chrome-latest.txt",
      "other_app-20261213-031700-42.txt",
      "zq_ext_chrome_x-20261213-031700-42.txt",  // a longer prefix
      "notes.txt",
      "",
  };
  // Each of these breaks the pattern in one place, so each must be refused.
  for (const char* name : refused) EXPECT_FALSE(IsReportName(name, "zq_ext_chrome")) << name;
}

}  // namespace
}  // namespace zq
