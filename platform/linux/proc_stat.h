// The parent process ID in the text of /proc/<pid>/stat.
#ifndef ZQ_PLATFORM_LINUX_PROC_STAT_H_
#define ZQ_PLATFORM_LINUX_PROC_STAT_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace zq {

// `stat` is "pid (comm) state ppid ...". The command name may hold spaces
// and parentheses of its own, so the fields are read after the last ')'.
// nullopt when the text does not have that shape or the ID does not fit 32
// bits.
std::optional<uint32_t> ParentFromProcStat(std::string_view stat);

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_PROC_STAT_H_
