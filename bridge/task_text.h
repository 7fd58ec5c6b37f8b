// The packed text of a download request: fields each ended by "#@$@#".
#ifndef ZQ_BRIDGE_TASK_TEXT_H_
#define ZQ_BRIDGE_TASK_TEXT_H_

#include <string>
#include <string_view>

namespace zq {

constexpr std::u16string_view kFieldMarker = u"#@$@#";

class TaskTextReader {
 public:
  explicit TaskTextReader(std::u16string_view text) : rest_(text) {}

  // Takes the next field when a marker ends it and it is at most `limit`
  // characters long: copies it into `field` and moves past the marker.
  // Otherwise returns false and leaves both `field` and the position alone;
  // a field is never read up to the end of the text.
  bool TakeField(size_t limit, std::u16string& field);

 private:
  std::u16string_view rest_;
};

}  // namespace zq

#endif  // ZQ_BRIDGE_TASK_TEXT_H_
