// The hardware queries answered from the kernel's device tree, under the
// machine-wide prefix (KnownFolders::SystemRoot()):
//   sys/class/net/<adapter>  the adapters, in the order of their ifindex;
//                            the description is the driver's name, then
//                            " Virtual" when the adapter has no device,
//                            " PPP" or " SLIP" for those link types
//   sys/block/<disk>         the disks: the first name in byte order that
//                            has a "device" entry is the first disk
//   dev/<disk>               its device node, asked for IDENTIFY data
//   etc/machine-id           the machine ID, whose first 32 bits stand in
//                            for the volume serial
// Attribute files are read through Files without the line feed that ends
// them. Portable: any platform whose devices a DeviceTree shows can use it.
// Thread-safe as far as its facilities are.
#ifndef ZQ_PLATFORM_SYSFS_HARDWARE_H_
#define ZQ_PLATFORM_SYSFS_HARDWARE_H_

#include "platform/device_tree.h"
#include "platform/files.h"
#include "platform/hardware_queries.h"
#include "platform/known_folders.h"

namespace zq {

class SysfsHardware : public HardwareQueries {
 public:
  // Keeps the three facilities, which must outlive it.
  SysfsHardware(Files& files, KnownFolders& folders, DeviceTree& devices)
      : files_(files), folders_(folders), devices_(devices) {}

  // nullopt when there are more than kMaxAdapters adapters; an entry
  // without an ifindex (such as a control file beside them) is none.
  std::optional<std::vector<AdapterRecord>> ListAdapters() override;
  // Only kSmart is answered, from the device node: the other methods would
  // ask the same drive the same question.
  std::optional<std::string> FirstDiskIdentify(IdentifyMethod method) override;
  // The first that exists of the disk's device/serial, its serial, and the
  // text of its device/vpd_pg80 after the page's 4-byte header. Already in
  // reading order: never flipped.
  std::optional<StorageSerial> FirstDiskStorageSerial() override;
  // nullopt when the machine ID is missing or is not 32 hex digits.
  std::optional<uint32_t> SystemVolumeSerial() override;

 private:
  std::string Under(const std::string& path);
  std::optional<std::string> ReadAttribute(const std::string& path);
  std::string Description(const std::string& adapter);
  std::optional<std::string> FirstDisk();

  Files& files_;
  KnownFolders& folders_;
  DeviceTree& devices_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_SYSFS_HARDWARE_H_
