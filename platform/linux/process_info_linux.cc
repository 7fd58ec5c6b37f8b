#include "platform/linux/process_info_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/linux/read_link.h"
#include "platform/linux/proc_stat.h"
#include "platform/linux/unique_fd.h"

namespace zq {
namespace {

std::string ProcPath(uint32_t pid, const char* entry) {
  return "/proc/" + std::to_string(pid) + "/" + entry;
}

// Files under /proc report no size; read until the end, up to `limit`.
std::optional<std::string> ReadProcFile(const std::string& path, size_t limit) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  std::string text;
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() >= limit) break;
  }
  return text;
}

// A program updated while it runs has its file replaced; the link then names
// the old file with this mark after it, and the file at that path is the new one.
std::string WithoutDeletedMark(std::string path) {
  constexpr std::string_view kDeleted = " (deleted)";
  const size_t mark = path.size() - std::min(path.size(), kDeleted.size());
  if (mark > 0 && std::string_view(path).substr(mark) == kDeleted) path.resize(mark);
  return path;
}

}  // namespace

uint32_t LinuxProcessInfo::CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

std::optional<std::string> LinuxProcessInfo::ExecutablePath() {
  const std::optional<std::string> link = ReadLink("/proc/self/exe");
  if (!link) return std::nullopt;
  std::string path = WithoutDeletedMark(*link);
  if (path.empty() || path.front() != '/') return std::nullopt;
  return path;
}

std::optional<uint32_t> LinuxProcessInfo::ParentProcessId(uint32_t pid) {
  const std::optional<std::string> stat = ReadProcFile(ProcPath(pid, "stat"), 4096);
  if (!stat) return std::nullopt;
  return ParentFromProcStat(*stat);
}

std::optional<std::string> LinuxProcessInfo::ImageName(uint32_t pid) {
  if (std::optional<std::string> exe = ReadLink(ProcPath(pid, "exe")); exe && !exe->empty()) {
    const std::string path = WithoutDeletedMark(*exe);
    return path.substr(path.rfind('/') + 1);
  }
  // Kernel threads, zombies and other users' processes show no link.
  std::optional<std::string> comm = ReadProcFile(ProcPath(pid, "comm"), 256);
  if (!comm) return std::nullopt;
  if (!comm->empty() && comm->back() == '\n') comm->pop_back();
  return comm;
}

}  // namespace zq
