// The kernel's device tree as the sysfs hardware queries walk it: folder
// listings, entries and links, and the identify query of a disk's device
// node. Paths are absolute and already carry the machine-wide prefix;
// attribute files are read through Files. Nothing is kept between calls,
// so every method may be called from any thread.
#ifndef ZQ_PLATFORM_DEVICE_TREE_H_
#define ZQ_PLATFORM_DEVICE_TREE_H_

#include <optional>
#include <string>
#include <vector>

namespace zq {

class DeviceTree {
 public:
  virtual ~DeviceTree() = default;

  // The names in the folder at `path`, without "." and "..", in no
  // particular order; empty when it is missing or not a folder.
  virtual std::vector<std::string> ListFolder(const std::string& path) = 0;

  // True when something is at `path`; a link counts even when it leads
  // nowhere.
  virtual bool EntryExists(const std::string& path) = 0;

  // The text of the symbolic link at `path`; nullopt when it is not a link.
  virtual std::optional<std::string> LinkTarget(const std::string& path) = 0;

  // The IDENTIFY data of the disk whose device node is `device`, as the
  // drive sends it: HardwareQueries::kIdentifySize bytes, 16-bit
  // little-endian words. nullopt when `device` is not a block device,
  // cannot be opened, or refuses the query.
  virtual std::optional<std::string> AtaIdentify(const std::string& device) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_DEVICE_TREE_H_
