// What the machine answers when asked who it is: its network adapters, the
// IDENTIFY data and serial text of its first physical disk, and the serial
// number of its system volume. Only the system's answers: which adapter or
// serial counts is decided above. Every call asks afresh and nothing is
// kept, so every method may be called from any thread.
#ifndef ZQ_PLATFORM_HARDWARE_QUERIES_H_
#define ZQ_PLATFORM_HARDWARE_QUERIES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zq {

// One network adapter as the system lists it.
struct AdapterRecord {
  std::string description;
  // The hardware address bytes as recorded, zero-padded to at least
  // HardwareQueries::kMacBytes.
  std::string address;
};

// The serial text a disk reports of itself.
struct StorageSerial {
  std::string text;
  // True when the characters of each pair come swapped and must be
  // flipped back.
  bool flip = false;
};

// The ways of asking the first disk for its IDENTIFY data.
enum class IdentifyMethod {
  kSmart,         // the SMART driver's receive-data call
  kScsiMiniport,  // a miniport identify call through the SCSI port
  kSmartBuffer,   // the SMART call with one block for input and output
};

class HardwareQueries {
 public:
  // The size of ATA IDENTIFY data: 256 16-bit words.
  static constexpr size_t kIdentifySize = 512;
  // The bytes of an address that make a MAC.
  static constexpr size_t kMacBytes = 6;
  // A machine with more adapters than this has no usable adapter list.
  static constexpr size_t kMaxAdapters = 16;

  virtual ~HardwareQueries() = default;

  // The adapters in the system's order, at most kMaxAdapters. nullopt on
  // any error, including more adapters than that.
  virtual std::optional<std::vector<AdapterRecord>> ListAdapters() = 0;

  // The first disk's IDENTIFY data asked for by `method`: kIdentifySize
  // bytes, 16-bit little-endian words, the model number at byte 54 (zero
  // there when a miniport answered for no drive). nullopt when the disk or
  // the way of asking is not there, or the query is refused.
  virtual std::optional<std::string> FirstDiskIdentify(IdentifyMethod method) = 0;

  // The serial text the first disk's storage driver reports; a zero byte
  // ends it. nullopt when there is no disk, no serial, or the query is
  // refused.
  virtual std::optional<StorageSerial> FirstDiskStorageSerial() = 0;

  // The serial number of the system volume; nullopt when it cannot be read.
  virtual std::optional<uint32_t> SystemVolumeSerial() = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_HARDWARE_QUERIES_H_
