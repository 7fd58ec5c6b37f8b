// The frames between browser and host, on the real executable.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/little_endian.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

const std::string kProbe = R"({"funcName":"GetPluginEnabled"})";
const std::string kProbeReply = R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})";

std::string Frame(const std::string& payload) {
  return EncodeUint32LE(static_cast<uint32_t>(payload.size())) + payload;
}

class FramingTest : public testing::Test {
 protected:
  HostTree tree_;
};

TEST_F(FramingTest, ReplyLengthCountsUtf8Bytes) {
  Host host(tree_);
  host.SendRaw(Frame(R"({"funcName":"GetPluginEnabled","t":"é€😀"})"));
  std::string raw;
  ASSERT_EQ(host.pipe().ReadFrame(raw, Host::kReplyTimeoutMs), HostPipe::ReadResult::kFrame);
  EXPECT_EQ(raw, "{\"funcName\":\"GetPluginEnabled\",\"result\":[{\"retVal\":true}],\"t\":\"é€😀\"}");
  EXPECT_EQ(raw.size(), 74u) << "68 characters, 74 bytes";
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(FramingTest, BackToBackRequestsAreAnsweredInOrder) {
  Host host(tree_);
  std::string batch;
  for (int i = 0; i < 50; ++i) batch += Frame(R"({"funcName":"GetPluginEnabled","n":)" + std::to_string(i) + "}");
  host.SendRaw(batch);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(host.NextReply(),
              R"({"funcName":"GetPluginEnabled","n":)" + std::to_string(i) + R"(,"result":[{"retVal":true}]})");
  }
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(FramingTest, ConversationEnds) {
  struct {
    const char* name;
    std::string input;
  } const cases[] = {
      {"input_closed_at_once", ""},
      {"zero_length", EncodeUint32LE(0) + Frame(kProbe)},
      {"chrome_quit_first", Frame(R"({"funcName":"ChromeQuit"})") + Frame(kProbe)},
      {"input_ends_in_header", "\x10\x00"},
      {"input_ends_in_payload", EncodeUint32LE(100) + R"({"funcName":"GetPluginEnabled"})"},
  };
  for (const auto& c : cases) {
    Host host(tree_);
    host.pipe().Write(c.input);  // the host may already have stopped reading
    EXPECT_EQ(host.Finish(), 1) << c.name;
  }
}

TEST_F(FramingTest, TopBitLengthReadsNoPayload) {
  Host host(tree_);
  // The length's four bytes are followed directly by the next frame.
  host.SendRaw(EncodeUint32LE(0x80000000u) + Frame(kProbe) + EncodeUint32LE(0xFFFFFFFFu) + Frame(kProbe));
  EXPECT_EQ(host.NextReply(), kProbeReply);
  EXPECT_EQ(host.NextReply(), kProbeReply);
  EXPECT_EQ(host.Finish(), 1);
}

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

TEST_F(FramingTest, OutputOfLibrariesNeverReachesTheBrowser) {
  // A sanitized host would refuse a library loaded ahead of its runtime.
  const char* asan_options = getenv("ASAN_OPTIONS");
  Host host(tree_, {std::string("LD_PRELOAD=") + ZQ_STDOUT_NOISE_PATH,
                    std::string("ASAN_OPTIONS=") + (asan_options ? asan_options : "") +
                        ":verify_asan_link_order=0"});
  EXPECT_EQ(host.Ask(kProbe), kProbeReply);
  WriteFile(tree_.temp() + "/noise-now", "");
  for (int i = 0; i < 5000 && !FileExists(tree_.temp() + "/noise-done"); ++i) usleep(2000);
  ASSERT_TRUE(FileExists(tree_.temp() + "/noise-done"));
  EXPECT_EQ(host.Ask(kProbe), kProbeReply);
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_NE(ReadFile(host.stderr_path()).value_or("").find("noise from a library"), std::string::npos);
}

TEST_F(FramingTest, ClosedOutputPipeDoesNotKillTheHost) {
  tree_.CreateBho();
  Host host(tree_);
  EXPECT_EQ(host.Ask(kProbe), kProbeReply);
  host.pipe().CloseOutput();
  for (int i = 0; i < 3; ++i) host.Send(kProbe);  // replies that cannot be written
  host.Send(R"({"funcName":"AddBlackListPage","paramters":["after"]})");
  host.pipe().CloseInput();
  EXPECT_EQ(host.pipe().Wait(Host::kReplyTimeoutMs), 1) << "not ended by SIGPIPE";
  EXPECT_EQ(ReadFile(tree_.bho() + "/BlackListPages"), "after\n") << "reading went on";
}

}  // namespace
}  // namespace zq
