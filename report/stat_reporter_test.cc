#include "report/stat_reporter.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

TEST(StatReporterTest, SendsEverythingPostedInOrderBeforeItGoes) {
  MemoryHttpClient http;
  {
    CStatReporter reporter(http);
    for (int i = 0; i < 100; ++i) reporter.Post(u"http://h/?n=" + std::u16string(1, char16_t(u'a' + i % 26)) + u" é");
  }
  ASSERT_EQ(http.requests.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(http.requests[i], "http://h/?n=" + std::string(1, char('a' + i % 26)) + "%20%C3%A9");
  }
}

TEST(StatReporterTest, NeverStartedWithoutAPost) {
  MemoryHttpClient http;
  { CStatReporter reporter(http); }
  EXPECT_TRUE(http.requests.empty());
}

}  // namespace
}  // namespace zq
