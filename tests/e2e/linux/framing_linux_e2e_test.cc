// The frames between browser and host where only Linux can watch them: the
// host's memory, and a library preloaded into it.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/little_endian.h"
#include "tests/e2e/framing_fixture.h"

namespace zq {
namespace {

TEST_F(FramingTest, HugeFrameIsDiscardedInBoundedMemory) {
  Host host(tree_);
  EXPECT_EQ(host.Ask(kProbe), kProbeReply);
  const long before = host.PeakMemoryKiB();
  constexpr uint32_t kHuge = 100u * 1024 * 1024;
  host.SendRaw(EncodeUint32LE(kHuge));
  const std::string block(1024 * 1024, '{');
  for (uint32_t sent = 0; sent < kHuge; sent += static_cast<uint32_t>(block.size())) host.SendRaw(block);
  EXPECT_EQ(host.Ask(kProbe), kProbeReply) << "the huge frame gets no reply; the next one does";
  const long after = host.PeakMemoryKiB();
  EXPECT_LT(after - before, 8 * 1024) << "peak grew from " << before << " KiB to " << after << " KiB";
  EXPECT_EQ(host.Finish(), 1);
}

// Also when the host starts without a standard error to send it to.
TEST_F(FramingTest, OutputOfLibrariesNeverReachesTheBrowser) {
  // A sanitized host would refuse a library loaded ahead of its runtime.
  const char* asan_options = getenv("ASAN_OPTIONS");
  for (const Host::Errors errors : {Host::Errors::kToFile, Host::Errors::kNone}) {
    SCOPED_TRACE(errors == Host::Errors::kNone ? "no stderr" : "stderr to a file");
    RemoveTree(tree_.temp() + "/noise-now");
    RemoveTree(tree_.temp() + "/noise-done");
    Host host(tree_, errors,
              {std::string("LD_PRELOAD=") + ZQ_STDOUT_NOISE_PATH,
               std::string("ASAN_OPTIONS=") + (asan_options ? asan_options : "") + ":verify_asan_link_order=0"});
    EXPECT_EQ(host.Ask(kProbe), kProbeReply);
    WriteFile(tree_.temp() + "/noise-now", "");
    for (int i = 0; i < 5000 && !FileExists(tree_.temp() + "/noise-done"); ++i) usleep(2000);
    ASSERT_TRUE(FileExists(tree_.temp() + "/noise-done"));
    EXPECT_EQ(host.Ask(kProbe), kProbeReply);
    EXPECT_EQ(host.Finish(), 1);
    if (errors == Host::Errors::kToFile) {
      EXPECT_NE(ReadFile(host.stderr_path()).value_or("").find("noise from a library"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zq
