// Path joining within the fixed buffers the host keeps paths in.
#ifndef ZQ_BASE_PATH_APPEND_H_
#define ZQ_BASE_PATH_APPEND_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zq {

// Paths and process names fit a buffer of this many UTF-16 units,
// terminator included.
constexpr size_t kMaxPath = 260;

// Appends `name` to `path` with exactly one "/" between them. Returns false
// and leaves `path` unchanged when `path` is empty (there is no folder to
// append to) or when the result would not fit kMaxPath.
bool PathAppend(std::u16string& path, std::u16string_view name);

}  // namespace zq

#endif  // ZQ_BASE_PATH_APPEND_H_
