/*
 * Drives Feedback on an in-memory platform that records each launch attempt, and checks that the
 * URL builder inserts values unescaped.
 */
#include "report/feedback.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

// The memory platform yields an empty version and peer id here, so both query values are blank.
const std::string kPage = "http://feedback.quorrel.example/client/view/dist/1.0/feedback.html?version=&pid=";

TEST(FeedbackTest, StartsTheFirstBrowserThatStarts) {
  struct {
    const char* name;
    bool desktop_handler;
    bool fallback_browser;
    bool opened;
    std::vector<std::string> attempts;
  } const cases[] = {
      {"desktop_handler", true, true, true, {"desktop " + kPage}},
      {"fallback", false, true, true, {"desktop " + kPage, "fallback " + kPage}},
      {"neither", false, false, false, {"desktop " + kPage, "fallback " + kPage}},
  };
  for (const auto& c : cases) {
    MemoryPlatform memory;
    memory.automation.registered = false;
    memory.launcher.desktop_handler = c.desktop_handler;
    memory.launcher.fallback_browser = c.fallback_browser;
    EXPECT_EQ(Feedback(memory.platform), c.opened) << c.name;
    // Each attempt is recorded as the launcher's name and the URL, so a desktop handler that
    // starts leaves no fallback attempt.
    EXPECT_EQ(memory.launcher.attempts, c.attempts) << c.name;
  }
}

TEST(FeedbackTest, InsertsValuesAsTheyAre) {
  // The space and the "&" pass through as given, so "&x" reads as an extra query separator in the
  // result.
  EXPECT_EQ(BuildFeedbackUrl(u"1 2", u"&x"),
            u"http://feedback.quorrel.example/client/view/dist/1.0/feedback.html?version=1 2&pid=&x");
}

}  // namespace
}  // namespace zq
