#ifndef ZQ_PLATFORM_WIN_HARDWARE_QUERIES_WIN_H_
#define ZQ_PLATFORM_WIN_HARDWARE_QUERIES_WIN_H_

#include "platform/hardware_queries.h"

namespace zq {

// Folder listings with FindFirstFileW; there are no symbolic links to read.
// The IDENTIFY query goes to a disk device (\\.\PhysicalDriveN) through
// SMART_RCV_DRIVE_DATA, as the SMART driver of every ATA disk answers it.
class WinHardwareQueries : public HardwareQueries {
 public:
  std::vector<std::string> ListFolder(const std::string& path) override;
  bool EntryExists(const std::string& path) override;
  std::optional<std::string> LinkTarget(const std::string& path) override;
  std::optional<std::string> AtaIdentify(const std::string& device) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_HARDWARE_QUERIES_WIN_H_
