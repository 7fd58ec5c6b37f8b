/*
 * Takes one marker-ended field; a field over the limit, or one with no marker, leaves the reader
 * unmoved.
 */
#include "bridge/task_text.h"

namespace zq {

bool TaskTextReader::TakeField(size_t limit, std::u16string& field) {
  const size_t end = rest_.find(kFieldMarker);
  if (end == std::u16string_view::npos || end > limit) return false;
  field.assign(rest_.substr(0, end));
  rest_.remove_prefix(end + kFieldMarker.size());
  return true;
}

}  // namespace zq
