// The machine identifiers a peer ID is made from: the first disk's serial
// number, the MAC address of a network adapter, and the system volume's
// serial number. Everything is asked of Platform::hardware afresh at every
// call. Each operation reports success as a bool and leaves its output
// empty on failure. Thread-safe as far as the platform is.
#ifndef ZQ_PEERID_HARDWARE_IDS_H_
#define ZQ_PEERID_HARDWARE_IDS_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zq {

// True when the 12-character MAC text matches one of the built-in patterns
// of addresses that are not a machine's own ("N" matching any character);
// such an address is never taken or found present.
bool MatchMacPattern(std::string_view mac);

// The first disk's serial without spaces, from the first of these that
// gives one: IDENTIFY data through SMART; through a SCSI miniport, when it
// names a model; the storage driver's serial text, when its first or 20th
// character is a letter or digit; IDENTIFY data through SMART with one
// buffer. True when it is not empty.
bool GetDiskSerial(Platform& platform, std::string& serial);

// The system volume's serial as 12 hex digits, lowest byte first and two
// zero bytes after: serial 0x1234ABCD gives CDAB34120000. False when the
// serial cannot be read.
bool GetVolumeSerialAsMac(Platform& platform, std::string& text);

// The MAC text (12 uppercase hex digits, the address's first six bytes) of
// the first adapter in the system's order whose description holds none of
// the words "PPP", "VMare", "Virtual", "SLIP", "P.P.P" (case-sensitive) and
// whose MAC matches no pattern. False when there is none, or the adapters
// cannot be listed.
bool GetPrimaryMacAddress(Platform& platform, std::string& mac);

// True when `mac` matches no pattern and is the MAC text of one of the
// adapters, whatever its description. False as well when the adapters
// cannot be listed.
bool IsMacAddressPresent(Platform& platform, std::string_view mac);

}  // namespace zq

#endif  // ZQ_PEERID_HARDWARE_IDS_H_
