/*
 * Tests the hex codec: HexDigitValue at every range edge, single-byte encoding with too little
 * room, whole buffers, the decoding rules, and random round trips. The seeds are fixed so that any
 * failure repeats.
 */
#include "peerid/hex_codec.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

namespace zq {
namespace {

// Each range is probed at its first and last digit and at the characters just outside it. \xC1
// checks that a byte above 0x7F is not read as a digit.
TEST(HexCodecTest, ReadsOneDigit) {
  struct {
    const char* name;
    char c;
    int value;
  } const cases[] = {
      {"zero", '0', 0},     {"nine", '9', 9},     {"before_zero", '/', -1},    {"after_nine", ':', -1},
      {"upper_a", 'A', 10}, {"upper_f", 'F', 15}, {"before_upper_a", '@', -1}, {"upper_g", 'G', -1},
      {"lower_a", 'a', 10}, {"lower_f", 'f', 15}, {"before_lower_a", '`', -1}, {"lower_g", 'g', -1},
      {"space", ' ', -1},   {"nul", '\0', -1},    {"high_byte", '\xC1', -1},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.c), c.value) << c.name;
}

TEST(HexCodecTest, EncodesAByteIntoRoomForTwo) {
  struct {
    const char* name;
    uint8_t byte;
    const char* text;
  } const cases[] = {
      {"zero", 0x00, "00"}, {"high_half_zero", 0x0A, "0A"}, {"low_half_zero", 0xA0, "A0"}, {"all_ones", 0xFF, "FF"},
  };
  for (const auto& c : cases) {
    // The pair lands in out[0] and out[1]; out[2] keeps its terminator so that EXPECT_STREQ can
    // compare.
    char out[3] = "--";
    EXPECT_TRUE(HexEncode(c.byte, out, 2)) << c.name;
    EXPECT_STREQ(out, c.text) << c.name;
  }

  char out[3] = "--";
  EXPECT_FALSE(HexEncode(0x41, out, 1));
  EXPECT_FALSE(HexEncode(0x41, out, 0));
  // out keeps both dashes, so a refused call writes nothing, not even one character.
  EXPECT_STREQ(out, "--") << "nothing written without room";
  EXPECT_FALSE(HexEncode(0x41, nullptr, 2));
}

TEST(HexCodecTest, EncodesBuffersInOrder) {
  EXPECT_EQ(HexEncode(std::string("\x00\x7F\x80\xFF", 4)), "007F80FF");
  EXPECT_EQ(HexEncode(""), "");
}

TEST(HexCodecTest, Decodes) {
  struct {
    const char* name;
    std::string text;
    std::string bytes;
  } const cases[] = {
      {"empty", "", ""},
      {"one_character", "4", ""},
      {"odd_last_character_ignored", "414", "A"},
      {"odd_last_character_not_checked", "41G", "A"},
      {"either_case", "0a0AfF", "\n\n\xFF"},
      {"zero_byte", "0041", std::string("\0A", 2)},
      {"not_a_digit", "4G", ""},
      {"bad_pair_empties_all", "4142G3", ""},
      {"space", "41 42", ""},
      {"prefix", "0x41", ""},
      {"letter_beyond_f", "4g", ""},
      {"nul", std::string("4\0", 2), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDecode(c.text), c.bytes) << c.name;
}

// Random text must not break the decoder: it gives either nothing or one byte
// per pair, and those bytes encode back to the pairs in upper case.
TEST(HexFuzzTest, RandomTextDecodesToNothingOrToItsPairs) {
  // Mostly hex digits, with g, G, space and x mixed in so that some pairs fail.
  static const char kHexish[] = "0123456789abcdefABCDEFgG x";
  for (uint32_t seed : {21u, 22u, 23u}) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    // sizeof counts the terminating NUL, so the top index is sizeof minus 2.
    std::uniform_int_distribution<size_t> hexish(0, sizeof(kHexish) - 2);
    for (int i = 0; i < 2000; ++i) {
      std::string text(rng() % 40, '\0');
      // byte(rng) < 240 takes about 15 of every 16 characters from the alphabet; the rest are any
      // byte, high ones included.
      for (char& c : text) c = byte(rng) < 240 ? kHexish[hexish(rng)] : static_cast<char>(byte(rng));
      const std::string bytes = HexDecode(text);
      if (bytes.empty()) continue;
      // A non-empty result has exactly one byte per pair, with an odd last character dropped.
      ASSERT_EQ(bytes.size(), text.size() / 2) << text;
      std::string pairs = text.substr(0, bytes.size() * 2);
      for (char& c : pairs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      ASSERT_EQ(HexEncode(bytes), pairs) << text;
    }
  }
  // Encoding any bytes and then decoding them gives the same bytes back.
  std::mt19937 rng(24);
  for (int i = 0; i < 100; ++i) {
    std::string bytes(rng() % 40, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    ASSERT_EQ(HexDecode(HexEncode(bytes)), bytes);
  }
}

}  // namespace
}  // namespace zq
