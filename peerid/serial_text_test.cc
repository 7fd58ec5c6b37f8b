/*
 * Table tests for the two serial decoders. Each case carries a name so that a failing expectation
 * says which case broke, and the cases cover spacing, byte order, zero bytes, hex or plain choice
 * and flipping.
 */
#include "peerid/serial_text.h"

#include <gtest/gtest.h>

#include <string>

#include "peerid/test_machine.h"

namespace zq {
namespace {

TEST(SerialTextTest, SerialFromIdentify) {
  std::string raw(512, '\0');
  // Bytes 20 to 23 become B, A, D, C. Word 10 is then low byte 'B' and high byte 'A', and taking
  // the high byte first reads "AB", then "CD".
  raw.replace(20, 4, "BADC");  // two words as the drive sends them
  std::string too_short = IdentifyData("WD-WCAV12345678");
  // The field needs bytes 20 to 39, so 40 bytes. At 39 the last byte is missing and the whole
  // serial must come back empty.
  too_short.resize(39);
  struct {
    const char* name;
    std::string identify;
    std::string serial;
  } const cases[] = {
      {"leading_spaces_removed", IdentifyData("     WD-WCAV12345678"), "WD-WCAV12345678"},
      {"inner_spaces_removed", IdentifyData("AB 12"), "AB12"},
      {"high_byte_first", raw, "ABCD"},
      {"ends_at_zero_byte", IdentifyData(std::string("AB\0CD", 5)), "AB"},
      {"all_zero", IdentifyData(""), ""},
      {"all_spaces", IdentifyData(std::string(20, ' ')), ""},
      {"field_cut_short", too_short, ""},
      {"twenty_characters", IdentifyData("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQRST"},
  };
  for (const auto& c : cases) EXPECT_EQ(SerialFromIdentify(c.identify), c.serial) << c.name;
}

// The expected values show the flip acting on decoded bytes. "41420043" gives 41 42 00 43, swapped
// to 42 41 43 00, which reads "BAC" before the zero ends it. "12345678" decodes to non-printable
// bytes, so it stays plain text.
TEST(SerialTextTest, DecodeSerialText) {
  struct {
    const char* name;
    std::string text;
    bool flip;
    std::string serial;
  } const cases[] = {
      {"hex_flipped", "4457572d414d3231", true, "WD-WMA12"},
      {"hex_in_order", "4457572d414d3231", false, "DWW-AM21"},
      {"hex_upper_case", "4142", false, "AB"},
      {"hex_spaces_count_as_zero", "4142  ", false, "AB"},
      {"hex_odd_digit_dropped", "414", false, "A"},
      {"hex_zero_byte_ends_after_flip", "41420043", true, "BAC"},
      {"plain_flipped", "DWW-AM21", true, "WD-WMA12"},
      {"plain_odd_length_flipped", "DWW-AM2", true, "WD-WMA"},
      {"plain", "WD-WCAV12345678", false, "WD-WCAV12345678"},
      {"plain_trimmed", "  WD-WCAV12345678   ", false, "WD-WCAV12345678"},
      {"digits_not_printable_as_hex", "12345678", false, "12345678"},
      {"hex_giving_control_byte", "0102", false, "0102"},
      {"control_character", "AB\tCD", false, ""},
      {"line_feed", "S123\n", false, ""},
      {"byte_beyond_ascii", "WD\x80", false, ""},
      {"ends_at_zero", std::string("AB\0\x01", 4), false, "AB"},
      {"empty", "", true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeSerialText(c.text, c.flip), c.serial) << c.name;
}

}  // namespace
}  // namespace zq
