#ifndef ZQ_PLATFORM_WIN_HARDWARE_QUERIES_WIN_H_
#define ZQ_PLATFORM_WIN_HARDWARE_QUERIES_WIN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/hardware_queries.h"

namespace zq {

// The adapters through GetAdaptersInfo into room for kMaxAdapters records;
// the first disk as \\.\PhysicalDrive0 (and \\.\Scsi0: for the miniport)
// through DeviceIoControl: SMART_RCV_DRIVE_DATA, IOCTL_SCSI_MINIPORT and
// IOCTL_STORAGE_QUERY_PROPERTY; the volume serial of C:\ through
// GetVolumeInformationW. Every handle is closed before a call returns.
class WinHardwareQueries : public HardwareQueries {
 public:
  std::optional<std::vector<AdapterRecord>> ListAdapters() override;
  std::optional<std::string> FirstDiskIdentify(IdentifyMethod method) override;
  // The storage driver's text comes with each pair of characters swapped.
  std::optional<StorageSerial> FirstDiskStorageSerial() override;
  std::optional<uint32_t> SystemVolumeSerial() override;
};

// The readers of what those calls return, apart from the calls. Each reads
// only the bytes it is given, which are the bytes the call returned.

// The records of a GetAdaptersInfo buffer of `size` bytes, the first at its
// start, following each record's Next: description up to its first zero
// byte (or the end of its field), address bytes as recorded, at least six.
// nullopt when a link leads outside the buffer or to a misaligned place, or
// when the chain holds more than kMaxAdapters records (a loop included).
std::optional<std::vector<AdapterRecord>> AdapterRecordsFrom(const void* buffer, size_t size);

// The IDENTIFY command a SMART_GET_VERSION answer asks for: 0xA1 (packet
// device) when its device map marks an ATAPI drive, else 0xEC. nullopt
// when the map is zero or not among the returned bytes.
std::optional<uint8_t> SmartIdentifyCommand(std::string_view returned);

// The kIdentifySize bytes of IDENTIFY data at `offset` of the returned
// bytes: 16 in a SENDCMDOUTPARAMS, 44 in a miniport block. nullopt when
// fewer bytes came back.
std::optional<std::string> IdentifyAt(std::string_view returned, size_t offset);

// The text at a STORAGE_DEVICE_DESCRIPTOR's SerialNumberOffset, up to its
// first zero byte or the end of the returned bytes. nullopt when the
// descriptor ends before that field, or the offset is 0 (no serial) or
// outside the returned bytes.
std::optional<std::string> SerialTextFromDescriptor(std::string_view returned);

// The IOCTL_SCSI_MINIPORT block that asks drive 0 for IDENTIFY data: an
// SRB_IO_CONTROL header ("SCSIDISK", IOCTL_SCSI_MINIPORT_IDENTIFY) and a
// SENDCMDINPARAMS, with room for the answer.
std::string MiniportIdentifyBlock();

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_HARDWARE_QUERIES_WIN_H_
