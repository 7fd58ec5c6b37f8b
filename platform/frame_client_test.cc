/*
 * Tests the frame codec against a scripted child that hands out its output a few bytes per read
 * and records its input, so frames are written and read across partial reads. The cases cover the
 * byte-count length, a payload at the browser limit, output ending at or inside a frame, a host
 * that stops answering, and lengths above the limit.
 */
#include "platform/frame_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/little_endian.h"

namespace zq {
namespace {

// A program whose output is `output`, handed out `chunk` bytes per read,
// and whose input is recorded.
class ScriptedChild : public ChildProcess {
 public:
  // The default chunk of 3 splits a 4-byte length across two reads, so ReadFrame must gather
  // partial reads.
  explicit ScriptedChild(std::string output, size_t chunk = 3) : output_(std::move(output)), chunk_(chunk) {}

  bool Write(std::string_view bytes) override {
    if (input_closed_) return false;
    input_ += bytes;
    return true;
  }
  void CloseInput() override { input_closed_ = true; }
  // Dropping the unread output makes every later Read report the end.
  void CloseOutput() override { output_.clear(); }
  // The timeout is ignored. Once the output is used up, hang_at_end_ picks kTimeout (a host that
  // stays silent) over kEnd (a host that has exited).
  ReadResult Read(char* buffer, size_t size, size_t& got, int) override {
    got = std::min({size, chunk_, output_.size()});
    if (got == 0) return hang_at_end_ ? ReadResult::kTimeout : ReadResult::kEnd;
    output_.copy(buffer, got);
    output_.erase(0, got);
    return ReadResult::kData;
  }
  std::optional<ChildExit> Wait(int) override { return ChildExit{}; }
  void Kill() override {}
  long id() const override { return 1; }

  std::string input_;
  std::string output_;
  size_t chunk_;
  bool input_closed_ = false;
  bool hang_at_end_ = false;
};

TEST(FrameClientTest, WritesTheLengthLittleEndianThenThePayload) {
  ScriptedChild child("");
  ASSERT_TRUE(WriteFrame(child, "é"));
  // "é" is the two UTF-8 bytes C3 A9, so the length is 2 and not 1 character.
  EXPECT_EQ(child.input_, std::string("\x02\x00\x00\x00\xC3\xA9", 6)) << "the length counts bytes";
  // 258 is 0x0102, so the length bytes come out low first: 02 01 00 00.
  EXPECT_EQ(EncodeFrame(std::string(258, 'x')), std::string("\x02\x01\x00\x00", 4) + std::string(258, 'x'));
  child.CloseInput();
  EXPECT_FALSE(WriteFrame(child, "{}"));
}

TEST(FrameClientTest, ReadsWhatTheHostWrote) {
  const std::string limit_payload(kBrowserFrameLimit, 'a');
  struct {
    const char* name;
    std::string output;
    FrameRead result;
    std::string payload;
  } const cases[] = {
      {"frame_in_pieces", EncodeFrame("{\"a\":1}"), FrameRead::kFrame, "{\"a\":1}"},
      {"empty_frame", EncodeFrame(""), FrameRead::kFrame, ""},
      {"at_the_limit", EncodeFrame(limit_payload), FrameRead::kFrame, limit_payload},
      {"end_at_a_boundary", "", FrameRead::kEnd, ""},
      {"end_in_the_length", std::string("\x05\x00", 2), FrameRead::kCutShort, ""},
      {"end_in_the_payload", EncodeUint32LE(5) + "ab", FrameRead::kCutShort, ""},
      {"above_the_limit", EncodeUint32LE(kBrowserFrameLimit + 1) + "{}", FrameRead::kTooLarge, ""},
  };
  for (const auto& c : cases) {
    ScriptedChild child(c.output, 4096);
    std::string payload;
    EXPECT_EQ(ReadFrame(child, payload, 1000), c.result) << c.name;
    // The payload is compared only for kFrame; the other results make no promise about it.
    if (c.result == FrameRead::kFrame) {
      EXPECT_EQ(payload, c.payload) << c.name;
    }
  }
}

TEST(FrameClientTest, ASilentHostTimesOutAndATooLargeLengthIsGiven) {
  // One byte of a length and then silence must give kTimeout, not kCutShort, because the output
  // never ended.
  ScriptedChild silent(std::string("\x01", 1));
  silent.hang_at_end_ = true;
  std::string payload;
  EXPECT_EQ(ReadFrame(silent, payload, 10), FrameRead::kTimeout);

  // 0x80000000 is far above the limit, and the length is still handed back through `size`.
  ScriptedChild large(EncodeUint32LE(0x80000000u));
  uint32_t size = 0;
  EXPECT_EQ(ReadFrame(large, payload, 1000, &size), FrameRead::kTooLarge);
  EXPECT_EQ(size, 0x80000000u);
}

}  // namespace
}  // namespace zq
