#include "platform/memory/memory_platform.h"

namespace zq {

bool MemoryFiles::CanWrite(const std::string& path) const {
  const size_t slash = path.rfind('/');
  return !fail_writes_ && slash != std::string::npos && folders_.count(path.substr(0, slash)) &&
         !folders_.count(path);
}

std::optional<std::string> MemoryFiles::ReadFile(const std::string& path) {
  const auto found = contents_.find(path);
  if (found == contents_.end()) return std::nullopt;
  return found->second;
}

bool MemoryFiles::AppendToFile(const std::string& path, std::string_view text) {
  if (!CanWrite(path)) return false;
  contents_[path].append(text);
  return true;
}

bool MemoryFiles::UpdateFile(const std::string& path, const Update& update) {
  if (!CanWrite(path)) return false;
  const std::optional<std::string> next = update(ReadFile(path));
  if (!next) return false;
  contents_[path] = *next;
  return true;
}

}  // namespace zq
