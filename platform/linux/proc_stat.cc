/*
 * Reads the parent process ID from /proc/<pid>/stat text, by skipping past the last ')' and then
 * past the one-letter state.
 */
#include "platform/linux/proc_stat.h"

#include <charconv>

namespace zq {

std::optional<uint32_t> ParentFromProcStat(std::string_view stat) {
  const size_t open = stat.find(" (");
  const size_t close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  // ") S 1234 ..." : one state letter between single spaces, then the ID.
  std::string_view rest = stat.substr(close + 1);
  // Needs at least " S " and one digit, which is four characters. ") S 1234 5" leaves "1234 5"
  // once the prefix is removed.
  if (rest.size() < 4 || rest[0] != ' ' || rest[1] == ' ' || rest[2] != ' ') return std::nullopt;
  rest.remove_prefix(3);
  uint32_t parent = 0;
  const char* const end = rest.data() + rest.size();
  const auto [after, error] = std::from_chars(rest.data(), end, parent);
  // The number must end the text or be followed by a space or newline, so "12x" is refused. An ID
  // above 32 bits makes from_chars report an error.
  if (error != std::errc() || (after != end && *after != ' ' && *after != '\n')) return std::nullopt;
  return parent;
}

}  // namespace zq
