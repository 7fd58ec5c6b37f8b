// The frames between browser and host, on the real executable.
#include <string>

#include "base/little_endian.h"
#include "platform/frame_client.h"
#include "tests/e2e/framing_fixture.h"

namespace zq {
namespace {

// The request carries an extra field "t", and the reply echoes it. The replies expected here list
// their keys in alphabetical order: funcName, result, t.
TEST_F(FramingTest, ReplyLengthCountsUtf8Bytes) {
  Host host(tree_);
  host.SendRaw(EncodeFrame(R"({"funcName":"GetPluginEnabled","t":"é€😀"})"));
  const std::string raw = host.NextReply();
  EXPECT_EQ(raw, "{\"funcName\":\"GetPluginEnabled\",\"result\":[{\"retVal\":true}],\"t\":\"é€😀\"}");
  // é, € and 😀 take 2, 3 and 4 bytes in UTF-8, so the 68 characters need 1 + 2 + 3 = 6 more bytes:
  // 74.
  EXPECT_EQ(raw.size(), 74u) << "68 characters, 74 bytes";
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(FramingTest, BackToBackRequestsAreAnsweredInOrder) {
  Host host(tree_);
  std::string batch;
  // All 50 frames go out in one write, so the host must split them by their length headers alone.
  // Each reply echoes its "n" before "result".
  for (int i = 0; i < 50; ++i) batch += EncodeFrame(R"({"funcName":"GetPluginEnabled","n":)" + std::to_string(i) + "}");
  host.SendRaw(batch);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(host.NextReply(),
              R"({"funcName":"GetPluginEnabled","n":)" + std::to_string(i) + R"(,"result":[{"retVal":true}]})");
  }
  EXPECT_EQ(host.Finish(), 1);
}

// In every case the host ends with status 1 and writes nothing more. The probes after the zero
// length and ChromeQuit frames are never answered, as Finish's "(end)" check shows.
TEST_F(FramingTest, ConversationEnds) {
  struct {
    const char* name;
    std::string input;
  } const cases[] = {
      {"input_closed_at_once", ""},
      {"zero_length", EncodeUint32LE(0) + EncodeFrame(kProbe)},
      {"chrome_quit_first", EncodeFrame(R"({"funcName":"ChromeQuit"})") + EncodeFrame(kProbe)},
      {"input_ends_in_header", "\x10\x00"},
      {"input_ends_in_payload", EncodeUint32LE(100) + R"({"funcName":"GetPluginEnabled"})"},
  };
  for (const auto& c : cases) {
    Host host(tree_);
    // The payload case announces 100 bytes but sends only 31.
    host.Write(c.input);  // the host may already have stopped reading
    EXPECT_EQ(host.Finish(), 1) << c.name;
  }
}

TEST_F(FramingTest, AZeroLengthFrameEndsTheConversation) {
  Host host(tree_);
  host.SendRaw(EncodeUint32LE(0));
  EXPECT_EQ(host.NextReply(), "(end)");
  EXPECT_EQ(host.Finish(), 1);
}

// Both lengths have bit 31 set. Two probe replies show that each such header is skipped without
// reading a payload and without ending the conversation.
TEST_F(FramingTest, TopBitLengthReadsNoPayload) {
  Host host(tree_);
  // The length's four bytes are followed directly by the next frame.
  host.SendRaw(EncodeUint32LE(0x80000000u) + EncodeFrame(kProbe) + EncodeUint32LE(0xFFFFFFFFu) + EncodeFrame(kProbe));
  EXPECT_EQ(host.NextReply(), kProbeReply);
  EXPECT_EQ(host.NextReply(), kProbeReply);
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(FramingTest, ClosedOutputPipeDoesNotKillTheHost) {
  // The BHO folder must exist for the later add to be written.
  tree_.CreateBho();
  Host host(tree_);
  EXPECT_EQ(host.Ask(kProbe), kProbeReply);
  host.CloseOutput();
  for (int i = 0; i < 3; ++i) host.Send(kProbe);  // replies that cannot be written
  host.Send(R"({"funcName":"AddBlackListPage","paramters":["after"]})");
  host.CloseInput();
  // Wait is used rather than Finish, since the output is no longer read.
  EXPECT_EQ(host.Wait(Host::kReplyTimeoutMs), 1) << "not ended by the failed writes";
  // The file holds "after" only if the add after the three unwritable replies was still carried
  // out.
  EXPECT_EQ(ReadFile(tree_.bho() + "/BlackListPages"), "after\n") << "reading went on";
}

}  // namespace
}  // namespace zq
