#include "report/feedback.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

const std::string kPage = "http://feedback.quorrel.example/client/view/dist/1.0/feedback.html?version=&pid=";

TEST(FeedbackTest, StartsTheFirstBrowserThatStarts) {
  struct {
    const char* name;
    std::set<std::string> available;
    bool opened;
    std::vector<std::string> attempts;
  } const cases[] = {
      {"desktop_handler", {"xdg-open"}, true, {"xdg-open " + kPage}},
      {"fallback", {"/root/usr/bin/x-www-browser"}, true,
       {"xdg-open " + kPage, "/root/usr/bin/x-www-browser " + kPage}},
      {"neither", {}, false, {"xdg-open " + kPage, "/root/usr/bin/x-www-browser " + kPage}},
  };
  for (const auto& c : cases) {
    MemoryPlatform memory;
    memory.automation.registered = false;
    memory.folders.system_root = "/root";
    memory.launcher.available = c.available;
    EXPECT_EQ(Feedback(memory.platform), c.opened) << c.name;
    EXPECT_EQ(memory.launcher.attempts, c.attempts) << c.name;
  }
}

TEST(FeedbackTest, InsertsValuesAsTheyAre) {
  EXPECT_EQ(BuildFeedbackUrl(u"1 2", u"&x"),
            u"http://feedback.quorrel.example/client/view/dist/1.0/feedback.html?version=1 2&pid=&x");
}

}  // namespace
}  // namespace zq
