// The texts of a disk serial number, apart from how they are read: the
// serial field of ATA IDENTIFY data, and the serial texts that drives and
// drivers report, which come as plain text or as hex digits.
#ifndef ZQ_PEERID_SERIAL_TEXT_H_
#define ZQ_PEERID_SERIAL_TEXT_H_

#include <string>
#include <string_view>

namespace zq {

// The serial in IDENTIFY data (words 10 to 19, each word little-endian with
// its first character in the high byte), cut at the first zero byte, with
// every space removed. Empty when there is none or `identify` is too short
// to hold the field.
std::string SerialFromIdentify(std::string_view identify);

// The serial that `text` holds, up to its first zero byte. Text made only of
// hex digit pairs (white space counting as "0") that give printable bytes is
// decoded from hex, a zero byte ending it; other text is taken as it is,
// and is empty when it holds a character outside 0x20-0x7E. With `flip`,
// the characters of each pair are swapped, as some drivers report them (an
// odd last character is then lost). White space at either end is trimmed.
std::string DecodeSerialText(std::string_view text, bool flip);

}  // namespace zq

#endif  // ZQ_PEERID_SERIAL_TEXT_H_
