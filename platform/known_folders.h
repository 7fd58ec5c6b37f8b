// The folders the host builds its paths on, as UTF-8 paths. Read afresh at
// every call (the environment the browser gives the host may name them),
// from any thread.
#ifndef ZQ_PLATFORM_KNOWN_FOLDERS_H_
#define ZQ_PLATFORM_KNOWN_FOLDERS_H_

#include <optional>
#include <string>

namespace zq {

class KnownFolders {
 public:
  virtual ~KnownFolders() = default;

  // The per-user application-data folder that low-rights programs may
  // write; nullopt when the user has none that can be named. Not created.
  virtual std::optional<std::string> LocalAppDataLow() = 0;

  // The per-user folder of settings that roam with the user; nullopt when
  // the user has none that can be named. Not created.
  virtual std::optional<std::string> UserConfig() = 0;

  // The user's temporary folder. Never empty.
  virtual std::string TempFolder() = 0;

  // Prefix of the machine-wide locations that tests move into a tree of
  // their own; empty for the machine's real ones.
  virtual std::string SystemRoot() = 0;

  // The machine-wide application-data folder, which may not exist yet.
  // nullopt when the platform has none that can be trusted.
  virtual std::optional<std::string> CommonAppData() = 0;

  // The folder of system-wide settings that only an administrator writes.
  // Empty when it cannot be learned.
  virtual std::string SystemFolder() = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_KNOWN_FOLDERS_H_
