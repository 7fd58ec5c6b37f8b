// Facts about running processes: who we are, where our executable is, and
// each process's parent and image name. Every call asks the system afresh;
// nothing is cached, so a process may be gone between two calls.
#ifndef ZQ_PLATFORM_PROCESS_INFO_H_
#define ZQ_PLATFORM_PROCESS_INFO_H_

#include <cstdint>
#include <optional>
#include <string>

namespace zq {

class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;

  virtual uint32_t CurrentProcessId() = 0;

  // Absolute UTF-8 path of the running executable; nullopt when unknown.
  virtual std::optional<std::string> ExecutablePath() = 0;

  // The parent of `pid` (0 for a process without one); nullopt when the
  // process does not exist or cannot be inspected.
  virtual std::optional<uint32_t> ParentProcessId(uint32_t pid) = 0;

  // The file name of the process's executable, without its folder, UTF-8;
  // the name the process gave itself when its executable cannot be seen.
  // nullopt when the process does not exist.
  virtual std::optional<std::string> ImageName(uint32_t pid) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_PROCESS_INFO_H_
