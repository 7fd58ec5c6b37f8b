// The machine identifiers a peer ID is made from: the first disk's serial
// number, the MAC address of a network adapter, and the machine ID in place
// of a volume serial. Everything is read afresh at every call, under the
// machine-wide prefix (KnownFolders::SystemRoot()):
//   sys/block/<disk>         the disks: the first name in byte order that
//                            has a "device" entry is the first disk
//   dev/<disk>               its device node, asked for IDENTIFY data
//   sys/class/net/<adapter>  the adapters, in the order of their ifindex
//   etc/machine-id           the machine ID
// Each operation reports success as a bool and leaves its output empty on
// failure. Thread-safe as far as the platform is.
#ifndef ZQ_PEERID_HARDWARE_IDS_H_
#define ZQ_PEERID_HARDWARE_IDS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zq {

// A machine with more adapters than this has no usable adapter list.
constexpr size_t kMaxAdapters = 16;

// True when the 12-character MAC text matches one of the built-in patterns
// of addresses that are not a machine's own ("N" matching any character);
// such an address is never taken or found present.
bool MatchMacPattern(std::string_view mac);

// The first disk's serial without spaces: from its IDENTIFY data, else from
// the serial text the kernel reports for it. True when it is not empty.
bool GetDiskSerial(Platform& platform, std::string& serial);

// The first 32 bits of the machine ID as 12 hex digits, lowest byte first
// and two zero bytes after: machine ID 1234abcd... gives CDAB34120000.
// False when the machine ID is missing or is not 32 hex digits.
bool GetVolumeSerialAsMac(Platform& platform, std::string& text);

// The MAC text (12 uppercase hex digits) of the first adapter, in ifindex
// order, whose description holds none of the words "PPP", "VMare",
// "Virtual", "SLIP", "P.P.P" (case-sensitive) and whose address matches no
// pattern. An adapter's description is its driver's name, then " Virtual"
// when it has no device, " PPP" or " SLIP" for those link types. False when
// there is none, no adapter at all, or more than kMaxAdapters.
bool GetPrimaryMacAddress(Platform& platform, std::string& mac);

// True when `mac` matches no pattern and is the MAC text of one of the
// adapters, whatever its description. False as well when the adapters
// cannot be listed (more than kMaxAdapters).
bool IsMacAddressPresent(Platform& platform, std::string_view mac);

}  // namespace zq

#endif  // ZQ_PEERID_HARDWARE_IDS_H_
