// The folders the host builds its paths on, from the environment the browser
// gives it, as UTF-8 paths. Read afresh at every call, from any thread.
#ifndef ZQ_PLATFORM_KNOWN_FOLDERS_H_
#define ZQ_PLATFORM_KNOWN_FOLDERS_H_

#include <optional>
#include <string>

namespace zq {

class KnownFolders {
 public:
  virtual ~KnownFolders() = default;

  // The per-user application-data folder: $XDG_DATA_HOME when set and
  // absolute, else $HOME/.local/share; nullopt when neither names an absolute
  // path. Not created.
  virtual std::optional<std::string> LocalAppDataLow() = 0;

  // The user's temporary folder: $TMPDIR, else /tmp.
  virtual std::string TempFolder() = 0;

  // Prefix of every machine-wide location: $QUORREL_SYSROOT, empty for "/".
  virtual std::string SystemRoot() = 0;

  // The machine-wide application-data folder: SystemRoot() + "/var/lib",
  // which may not exist yet. nullopt when the platform has none that can be
  // trusted.
  virtual std::optional<std::string> CommonAppData() = 0;

  // The folder of system-wide settings that only an administrator writes:
  // SystemRoot() + "/etc/quorrel". Empty when it cannot be learned.
  virtual std::string SystemFolder() = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_KNOWN_FOLDERS_H_
