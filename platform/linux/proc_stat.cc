#include "platform/linux/proc_stat.h"

#include <limits>

namespace zq {

std::optional<uint32_t> ParentFromProcStat(std::string_view stat) {
  const size_t open = stat.find(" (");
  const size_t close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  // ") S 1234 ..." : one state letter between single spaces, then the ID.
  std::string_view rest = stat.substr(close + 1);
  if (rest.size() < 4 || rest[0] != ' ' || rest[1] == ' ' || rest[2] != ' ') return std::nullopt;
  rest.remove_prefix(3);
  uint64_t parent = 0;
  size_t digits = 0;
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9'; ++digits) {
    parent = parent * 10 + static_cast<uint64_t>(rest[digits] - '0');
    if (parent > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  if (digits < rest.size() && rest[digits] != ' ' && rest[digits] != '\n') return std::nullopt;
  return static_cast<uint32_t>(parent);
}

}  // namespace zq
