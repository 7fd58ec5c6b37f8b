#ifndef ZQ_PLATFORM_WIN_KNOWN_FOLDERS_WIN_H_
#define ZQ_PLATFORM_WIN_KNOWN_FOLDERS_WIN_H_

#include "platform/known_folders.h"

namespace zq {

// The shell's known folders. The machine-wide prefix is %QUORREL_SYSROOT%
// when set (tests point it at a scratch tree), else empty: the root of the
// current drive.
class WinKnownFolders : public KnownFolders {
 public:
  // FOLDERID_LocalAppDataLow.
  std::optional<std::string> LocalAppDataLow() override;
  // FOLDERID_RoamingAppData.
  std::optional<std::string> UserConfig() override;
  // GetTempPathW, without its trailing separator.
  std::string TempFolder() override;
  std::string SystemRoot() override;
  // FOLDERID_ProgramData, created if missing; else C:\Windows\Temp while
  // no other user can change it; else nullopt.
  std::optional<std::string> CommonAppData() override;
  // GetSystemDirectoryW.
  std::string SystemFolder() override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_KNOWN_FOLDERS_WIN_H_
