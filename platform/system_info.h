// Facts about the operating system and about executable files.
#ifndef ZQ_PLATFORM_SYSTEM_INFO_H_
#define ZQ_PLATFORM_SYSTEM_INFO_H_

#include <cstdint>
#include <optional>
#include <string>

namespace zq {

// A four-part version a.b.c.d as two words: a and b in the high and low 16
// bits of the most significant word, c and d in the least significant one.
struct FileVersion {
  uint32_t most_significant = 0;
  uint32_t least_significant = 0;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // The running operating system's release text, starting with its version
  // numbers, major first ("6.1.0-18-amd64", "10.0.19045"); nullopt when it
  // cannot be learned.
  virtual std::optional<std::string> OsRelease() = 0;

  // The version embedded in the executable file at `path` (UTF-8); nullopt
  // when the file cannot be read or carries none. Never blocks on a special
  // file.
  virtual std::optional<FileVersion> ReadFileVersion(const std::string& path) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_SYSTEM_INFO_H_
