#ifndef ZQ_PLATFORM_LINUX_DEVICE_TREE_LINUX_H_
#define ZQ_PLATFORM_LINUX_DEVICE_TREE_LINUX_H_

#include "platform/device_tree.h"

namespace zq {

// Folders and links through the file system calls; IDENTIFY through
// HDIO_GET_IDENTITY, else an ATA PASS-THROUGH command over SG_IO, on a
// device opened read-only and non-blocking for the one query.
class LinuxDeviceTree : public DeviceTree {
 public:
  std::vector<std::string> ListFolder(const std::string& path) override;
  bool EntryExists(const std::string& path) override;
  std::optional<std::string> LinkTarget(const std::string& path) override;
  std::optional<std::string> AtaIdentify(const std::string& device) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_DEVICE_TREE_LINUX_H_
