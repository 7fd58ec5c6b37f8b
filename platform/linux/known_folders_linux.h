#ifndef ZQ_PLATFORM_LINUX_KNOWN_FOLDERS_LINUX_H_
#define ZQ_PLATFORM_LINUX_KNOWN_FOLDERS_LINUX_H_

#include "platform/known_folders.h"

namespace zq {

class LinuxKnownFolders : public KnownFolders {
 public:
  std::optional<std::string> LocalAppDataLow() override;
  std::string TempFolder() override;
  std::string SystemRoot() override;
  std::optional<std::string> CommonAppData() override;
  std::string SystemFolder() override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_KNOWN_FOLDERS_LINUX_H_
