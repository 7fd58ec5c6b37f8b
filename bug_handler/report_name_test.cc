/*
 * Checks that formatted names read back as text reports, that near-miss names are refused, and
 * that text reports, dumps and stem lengths are told apart. Each case carries a label, so a
 * failure names its case.
 */
#include "bug_handler/report_name.h"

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
  // Each case also passes its result to IsReportName, so every name FormatReportName writes must
  // parse back as a text report.
  for (const auto& c : cases) {
    FixedTextBuffer<256> name;
    EXPECT_TRUE(FormatReportName(name, "zq_ext_chrome", c.time, c.pid, c.attempt)) << c.name;
    EXPECT_STREQ(name.c_str(), c.expected) << c.name;
    EXPECT_TRUE(IsReportName(name.c_str(), "zq_ext_chrome")) << c.name;
  }
  // "zq_ext_chrome-20261213" alone is 22 characters, more than this buffer holds, so the call must
  // return false.
  FixedTextBuffer<20> small;
  EXPECT_FALSE(FormatReportName(small, "zq_ext_chrome", {2026, 12, 13, 3, 17, 0}, 4242, 0)) << "cut";
}

TEST(ReportNameTest, RefusesOtherNames) {
  // Each name breaks one rule of the pattern: a digit count, a missing or extra number, trailing
  // text, or another prefix.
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
  for (const char* name : refused) EXPECT_FALSE(IsReportName(name, "zq_ext_chrome")) << name;
}

TEST(ReportNameTest, TellsTextReportsFromDumps) {
  struct {
    const char* name;
    ReportFile kind;
    size_t stem_length;
  } const cases[] = {
      {"zq_ext_chrome-20261213-031700-42.txt", ReportFile::kText, 32},
      {"zq_ext_chrome-20261213-031700-42.dmp", ReportFile::kDump, 32},
      {"zq_ext_chrome-20261213-031700-42-3.dmp", ReportFile::kDump, 34},
      {"zq_ext_chrome-20261213-031700-42.DMP", ReportFile::kNone, 0},
      {"zq_ext_chrome-20261213-031700-42.log", ReportFile::kNone, 0},
      {"zq_ext_chrome-20261213-031700-42", ReportFile::kNone, 0},
  };
  for (const auto& c : cases) {
    // Reset each round, so a kNone case shows that the length was left untouched rather than
    // carried over.
    size_t stem_length = 0;
    EXPECT_EQ(ReportFileOf(c.name, "zq_ext_chrome", &stem_length), c.kind) << c.name;
    EXPECT_EQ(stem_length, c.stem_length) << c.name;
  }
  // The dump shares the stem of a text report, but IsReportName accepts only ".txt".
  EXPECT_FALSE(IsReportName("zq_ext_chrome-20261213-031700-42.dmp", "zq_ext_chrome")) << "a dump is no text report";
}

TEST(ReportNameTest, StemHasNoExtension) {
  FixedTextBuffer<64> stem;
  // Attempt 1 adds "-1" after the pid, and the stem carries no extension.
  EXPECT_TRUE(FormatReportStem(stem, "app", {2026, 1, 2, 3, 4, 5}, 9, 1));
  EXPECT_STREQ(stem.c_str(), "app-20260102-030405-9-1");
}

}  // namespace
}  // namespace zq
