/*
 * Builds the joined path in a copy and commits it only when it fits, so a failure leaves `path`
 * unchanged.
 */
#include "base/path_append.h"

namespace zq {

bool PathAppend(std::u16string& path, std::u16string_view name) {
  if (path.empty()) return false;
  while (!name.empty() && name.front() == u'/') name.remove_prefix(1);
  std::u16string joined = path;
  if (joined.back() != u'/' && !name.empty()) joined.push_back(u'/');
  joined.append(name);
  // >= because kMaxPath counts the terminator: 259 units fit, 260 do not.
  if (joined.size() >= kMaxPath) return false;
  path = std::move(joined);
  return true;
}

}  // namespace zq
