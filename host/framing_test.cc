/*
 * Tests the read loop and the reply writer on in-memory streams. StringSource gives RunReadLoop a
 * prepared byte string in small slices and records how much room each read offered, so a test can
 * check which payloads reach the handler and how large the loop's buffer grew. StringSink keeps
 * written bytes apart from flushed ones. Payloads collects every handled payload and stops on
 * "quit".
 */
#include "host/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/little_endian.h"

namespace zq {
namespace {

// Hands out its bytes at most `chunk` at a time, as a pipe may.
class StringSource : public ByteSource {
 public:
  StringSource(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  // Records each offer with the offset reached before copying, so LargestOfferFrom can tell the
  // room offered after a given frame; returns 0 once every byte is handed out.
  size_t Read(char* buffer, size_t size) override {
    offers_.push_back({offset_, size});
    // With 10 bytes left, a chunk of 3 and room for 4096, n is 3.
    const size_t n = std::min({size, chunk_, bytes_.size() - offset_});
    bytes_.copy(buffer, n, offset_);
    offset_ += n;
    return n;
  }
  size_t consumed() const { return offset_; }
  // The largest room a read was offered once `offset` bytes had been read.
  size_t LargestOfferFrom(size_t offset) const {
    size_t largest = 0;
    for (const auto& [at, size] : offers_) {
      if (at >= offset) largest = std::max(largest, size);
    }
    return largest;
  }

 private:
  std::vector<std::pair<size_t, size_t>> offers_;
  std::string bytes_;
  size_t chunk_;
  size_t offset_ = 0;
};

// Prefixes the payload's byte count as four little-endian bytes, the header RunReadLoop expects,
// so Frame("one") is 7 bytes.
std::string Frame(const std::string& payload) {
  return EncodeUint32LE(static_cast<uint32_t>(payload.size())) + payload;
}

// The default chunk of 3 splits even the 4-byte length over two reads, so every case also checks
// that headers and payloads are joined across reads.
std::vector<std::string> Payloads(const std::string& input, size_t chunk = 3) {
  StringSource source(input, chunk);
  std::vector<std::string> seen;
  RunReadLoop(source, [&](std::string_view payload) {
    seen.emplace_back(payload);
    return payload == "quit";
  });
  return seen;
}

using Seen = std::vector<std::string>;

// A zero length ends reading, so "b" after it is never seen; a length of 10 with only 3 bytes left
// is not handled; 0x80000003 has its top bit set, so it gives one empty payload and the next frame
// is still read. raw_length_bytes uses lengths 10 and 26, whose header bytes equal the payload
// bytes.
TEST(ReadLoopTest, SplitsFramesAndStopsWhereItShould) {
  struct {
    const char* name;
    std::string input;
    Seen expected;
  } const cases[] = {
      {"empty_input", "", {}},
      {"header_cut_short", "\x05\x00", {}},
      {"back_to_back", Frame("one") + Frame("two"), {"one", "two"}},
      {"zero_length_stops", Frame("a") + EncodeUint32LE(0) + Frame("b"), {"a"}},
      {"payload_cut_short", Frame("a") + EncodeUint32LE(10) + "abc", {"a"}},
      {"handler_stops", Frame("quit") + Frame("b"), {"quit"}},
      {"top_bit_reads_nothing", EncodeUint32LE(0x80000003u) + Frame("b"), {"", "b"}},
      {"raw_length_bytes", Frame(std::string(10, '\n')) + Frame(std::string(26, '\x1a')),
       {std::string(10, '\n'), std::string(26, '\x1a')}},
  };
  for (const auto& c : cases) EXPECT_EQ(Payloads(c.input), c.expected) << c.name;
}

// Chunks of 1 MiB, 4096 and 7 bytes put frame boundaries at different places in reads: several
// frames fit in one 1 MiB read, while the 200 KiB frame spans many 4096-byte reads.
TEST(ReadLoopTest, CutsFramesOfEverySizeFromLargeReads) {
  const std::string large(200 * 1024, 'b');  // larger than one read
  const std::string input = Frame("one") + Frame(large) + Frame("three") + EncodeUint32LE(0x80000001u) +
                            Frame("four") + Frame("quit") + Frame("never");
  for (const size_t chunk : {size_t{1} << 20, size_t{4096}, size_t{7}}) {
    EXPECT_EQ(Payloads(input, chunk), (Seen{"one", large, "three", "", "four", "quit"})) << chunk;
  }
}

// Offers made before the 8 MiB frame ends exceed 64 KiB, so the buffer grew to hold it. Offers
// made after its 4 + 8 MiB bytes are consumed are at most 64 KiB, so it shrank back.
TEST(ReadLoopTest, BufferShrinksBackAfterALargeFrame) {
  const std::string large(8 * 1024 * 1024, 'b');
  const std::string input = Frame(large) + Frame("after") + Frame("quit");
  StringSource source(input, 4096);
  size_t handled = 0;
  RunReadLoop(source, [&](std::string_view payload) {
    ++handled;
    return payload == "quit";
  });
  EXPECT_EQ(handled, 3u);
  // The room offered to reads is the buffer's: one block again, not 8 MiB.
  EXPECT_GT(source.LargestOfferFrom(0), size_t{64 * 1024});
  EXPECT_LE(source.LargestOfferFrom(4 + large.size()), size_t{64 * 1024});
}

// A frame one byte over the limit is skipped and the next frame is still read, so the skip
// consumes exactly its length. A frame of exactly the limit is handled whole.
TEST(ReadLoopTest, DiscardsFramesAboveTheLimitWithoutHandlingThem) {
  const std::string big(kMaxHeldFrameBytes + 1, 'x');
  EXPECT_EQ(Payloads(Frame(big) + Frame("next"), 1 << 20), Seen{"next"});
  const std::string held(kMaxHeldFrameBytes, 'y');
  const Seen seen = Payloads(Frame(held), 1 << 20);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].size(), held.size());
}

// Written bytes stay pending until Flush, so a test can tell written output from flushed output.
class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { pending += bytes; }
  void Flush() override { flushed += pending, pending.clear(); }
  std::string pending, flushed;
};

// The payload is 4 bytes but 3 characters, so the header counts bytes. An empty pending shows that
// the flush came after the last write.
TEST(SendReplyTest, CountsBytesAndFlushes) {
  StringSink sink;
  SendReply(sink, "\"\xC3\xA9\"");
  EXPECT_EQ(sink.flushed, std::string("\x04\x00\x00\x00\"\xC3\xA9\"", 8));
  EXPECT_TRUE(sink.pending.empty());
}

}  // namespace
}  // namespace zq
