#include "platform/linux/crash_reporter_linux.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zq {
namespace {

TEST(LinuxCrashReporterTest, UsesTheFirstLibraryWithAllFourEntries) {
  struct {
    const char* name;
    std::vector<std::string> candidates;
    bool loaded;
  } const cases[] = {
      {"none", {}, false},
      {"missing", {"/nonexistent/libZQBugHandler.so"}, false},
      {"without_the_entries", {"libm.so.6"}, false},
      {"the_library", {ZQ_BUG_HANDLER_PATH}, true},
      {"after_a_missing_and_a_wrong_one", {"/nonexistent/libZQBugHandler.so", "libm.so.6", ZQ_BUG_HANDLER_PATH}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(LinuxCrashReporter(c.candidates).loaded(), c.loaded) << c.name;
}

TEST(LinuxCrashReporterTest, FindsTheLibraryBesideTheExecutable) {
  // The tests are built beside the library, in a folder that is not on the
  // library path.
  std::unique_ptr<CrashReporter> reporter = LoadCrashReporter();
  const auto* loaded = dynamic_cast<LinuxCrashReporter*>(reporter.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->loaded());
  // Nothing is done without a library.
  LinuxCrashReporter absent({});
  absent.SetBugReportRootDir(u"/tmp/");
  absent.SetPeerID("0011223344AAB00Q");
  absent.InitBugHandler(u"native messaging host", 0, 0, u"zq_ext_chrome", u"1.0.0.7");
  absent.SetReportShowMode(1);
}

}  // namespace
}  // namespace zq
