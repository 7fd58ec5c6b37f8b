#ifndef ZQ_PLATFORM_LINUX_FILES_LINUX_H_
#define ZQ_PLATFORM_LINUX_FILES_LINUX_H_

#include "platform/files.h"

namespace zq {

// Locks with flock(2) on the folder; replaces through a temporary file in
// the same folder and rename(2).
class LinuxFiles : public Files {
 public:
  std::optional<std::string> ReadFile(const std::string& path) override;
  Status AppendToFile(const std::string& path, std::string_view text) override;
  Status UpdateFile(const std::string& path, const Update& update) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_FILES_LINUX_H_
