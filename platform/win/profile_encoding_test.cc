/*
 * Checks that each supported encoding decodes to UTF-8 and encodes back to the same bytes. It also
 * checks that a file with no bytes yet is ANSI, and that text the ANSI code page cannot hold is
 * refused while UTF-16 accepts it.
 */
#include "platform/win/profile_encoding.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

constexpr unsigned kWesternCodePage = 1252;

struct RoundTripCase {
  const char* name;
  std::string bytes;  // the file as the manager wrote it
  ProfileEncoding encoding;
  std::string text;  // as UTF-8
};

TEST(ProfileEncodingTest, FilesDecodeAndEncodeBackToTheirOwnBytes) {
  // In the surrogate case, the little-endian units 0xD83D and 0xDE00 form one surrogate pair.
  // Decoding turns the pair into a single four-byte UTF-8 character, and encoding splits it back
  // into the same pair.
  const RoundTripCase cases[] = {
      {"ansi ascii", "[a]\r\nk=v\r\n", ProfileEncoding::kAnsi, "[a]\r\nk=v\r\n"},
      {"ansi e acute", "k=caf\xE9", ProfileEncoding::kAnsi, "k=caf\xC3\xA9"},
      {"utf16 with mark", std::string("\xFF\xFEk\0=\0\xE9\0", 8), ProfileEncoding::kUtf16, "k=\xC3\xA9"},
      {"utf16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), ProfileEncoding::kUtf16,
       "\xF0\x9F\x98\x80"},
      {"utf8 with mark", "\xEF\xBB\xBFk=\xC3\xA9", ProfileEncoding::kUtf8, "k=\xC3\xA9"},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectProfileEncoding(c.bytes), c.encoding);
    EXPECT_EQ(DecodeProfile(c.bytes, c.encoding, kWesternCodePage), c.text);
    // Encoding starts from the expected text, so a mismatch here means a mark or byte was lost or
    // changed on the way back.
    EXPECT_EQ(EncodeProfile(c.text, c.encoding, kWesternCodePage), c.bytes);
  }
}

TEST(ProfileEncodingTest, ANewFileIsAnsi) {
  EXPECT_EQ(DetectProfileEncoding(std::nullopt), ProfileEncoding::kAnsi);
}

TEST(ProfileEncodingTest, TextWithoutAnAnsiFormIsRefusedNotMangled) {
  // CJK has no form in the Western code page; the profile functions would
  // write "?" in its place.
  EXPECT_EQ(EncodeProfile("k=\xE4\xB8\xAD", ProfileEncoding::kAnsi, kWesternCodePage), std::nullopt);
  EXPECT_NE(EncodeProfile("k=\xE4\xB8\xAD", ProfileEncoding::kUtf16, kWesternCodePage), std::nullopt);
}

}  // namespace
}  // namespace zq
