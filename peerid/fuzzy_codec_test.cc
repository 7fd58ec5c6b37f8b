#include "peerid/fuzzy_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "peerid/bencoding.h"
#include "peerid/hex_codec.h"

namespace zq {
namespace {

struct Coded {
  std::string bytes;
  uint32_t state;
  uint32_t counter;
};

Coded Encode(std::string bytes, uint32_t state, uint32_t counter) {
  FuzzyEncode(bytes.data(), bytes.size(), state, counter);
  return {bytes, state, counter};
}

Coded Decode(std::string bytes, uint32_t state, uint32_t counter) {
  FuzzyDecode(bytes.data(), bytes.size(), state, counter);
  return {bytes, state, counter};
}

std::string RandomBytes(std::mt19937& rng, size_t size) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(rng));
  return bytes;
}

// Worked by hand: a: key 0 -> 0x61, state 0x0000309A; b: key 0x30+0x9A = 0xCA
// -> 0x2C, state 0x49C230A8; c: key 0x49+0xC2+0x30+0xA8 = 0xE3 -> 0x46.
TEST(FuzzyCodecTest, FollowsTheStepsByteByByte) {
  const Coded a = Encode("a", 0, 0);
  EXPECT_EQ(a.bytes, "\x61");
  EXPECT_EQ(a.state, 0x309Au);
  EXPECT_EQ(a.counter, 1u);

  const Coded ab = Encode("ab", 0, 0);
  EXPECT_EQ(ab.bytes, "\x61\x2C");
  EXPECT_EQ(ab.state, 0x49C230A8u);
  EXPECT_EQ(ab.counter, 2u);

  const Coded abc = Encode("abc", 0, 0);
  EXPECT_EQ(abc.bytes, "\x61\x2C\x46");
  EXPECT_EQ(abc.state, 0x1A0DDC4Eu);
  EXPECT_EQ(abc.counter, 3u);

  const Coded plain = Decode("\x61\x2C\x46", 0, 0);
  EXPECT_EQ(plain.bytes, "abc");
  EXPECT_EQ(plain.state, abc.state) << "the state follows the plain bytes";
  EXPECT_EQ(plain.counter, 3u);
}

TEST(FuzzyCodecTest, KeyIsTheStatesByteSumModulo256) {
  // 0xFF * 4 = 0x3FC: the shift is 0xFC, and 0x10 + 0xFC wraps to 0x0C.
  EXPECT_EQ(Encode("\x10", 0xFFFFFFFFu, 0).bytes, "\x0C");
  EXPECT_EQ(Decode("\x0C", 0xFFFFFFFFu, 0).bytes, "\x10");
}

TEST(FuzzyCodecTest, CounterFeedsTheState) {
  EXPECT_NE(Encode("aa", 0, 0).bytes[1], Encode("aa", 0, 5).bytes[1]);
  const Coded wrapped = Encode("a", 0, 0xFFFFFFFFu);
  EXPECT_EQ(wrapped.counter, 0u);
  EXPECT_EQ(wrapped.state, 0x61u + 12345u - 1u);
}

TEST(FuzzyCodecTest, PiecesGiveTheSameResultAsOneBuffer) {
  std::mt19937 rng(11);
  for (int round = 0; round < 50; ++round) {
    const std::string plain = RandomBytes(rng, 64);
    const uint32_t seed = static_cast<uint32_t>(rng());
    const Coded whole = Encode(plain, seed, 0);

    uint32_t state = seed;
    uint32_t counter = 0;
    std::string pieces = plain;
    size_t at = 0;
    while (at < pieces.size()) {
      const size_t piece = std::min<size_t>(rng() % 9, pieces.size() - at);  // empty pieces too
      FuzzyEncode(pieces.data() + at, piece, state, counter);
      at += piece;
    }
    ASSERT_EQ(pieces, whole.bytes) << "round " << round;
    ASSERT_EQ(state, whole.state);
    ASSERT_EQ(counter, whole.counter);

    state = seed;
    counter = 0;
    FuzzyDecode(pieces.data(), 10, state, counter);
    FuzzyDecode(pieces.data() + 10, pieces.size() - 10, state, counter);
    ASSERT_EQ(pieces, plain) << "round " << round;
  }
}

TEST(FuzzyCodecTest, DecodingUndoesEncoding) {
  std::mt19937 rng(12);
  for (int round = 0; round < 200; ++round) {
    const std::string plain = RandomBytes(rng, rng() % 100);
    const uint32_t state = static_cast<uint32_t>(rng());
    const uint32_t counter = static_cast<uint32_t>(rng());
    const Coded coded = Encode(plain, state, counter);
    const Coded back = Decode(coded.bytes, state, counter);
    ASSERT_EQ(back.bytes, plain) << "round " << round;
    ASSERT_EQ(back.state, coded.state);
    ASSERT_EQ(back.counter, coded.counter);
  }
  uint32_t state = 1;
  uint32_t counter = 2;
  FuzzyEncode(nullptr, 0, state, counter);
  EXPECT_EQ(state, 1u);
  EXPECT_EQ(counter, 2u);
}

// The three layers of the peer store, bencoded text -> fuzzy -> hex, and back.
TEST(FuzzyCodecTest, StoreLayersRoundTripThePeerIdRecord) {
  bencoding::var record;
  record["serial"] = "WD-WCAV12345678";
  record["mac"] = "001122AABBCC";
  record["hash"] = "59D";
  std::ostringstream out;
  BencodeWrite(out, record);
  std::string bytes = out.str();
  uint32_t state = kStoreSeed;
  uint32_t counter = 0;
  FuzzyEncode(bytes.data(), bytes.size(), state, counter);
  const std::string stored = HexEncode(bytes);
  EXPECT_EQ(stored,
            "33224BCA7135264453B1CA9AA02AC0C330BF8E38E90F8DF9ABDC4BC41D837576C3CA46"
            "90FE9C655097146421D22E5206080C83D2E211F43D6A877B");

  std::string read = HexDecode(stored);
  state = kStoreSeed;
  counter = 0;
  FuzzyDecode(read.data(), read.size(), state, counter);
  std::istringstream in(read);
  bencoding::var back;
  BencodeRead(in, back);
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(back, record);
}

}  // namespace
}  // namespace zq
