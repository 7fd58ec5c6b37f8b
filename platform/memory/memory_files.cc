#include "platform/memory/memory_platform.h"

namespace zq {

Status MemoryFiles::CanWrite(const std::string& path) const {
  if (fail_writes_) return Status::Failed("write " + path + ": writes fail");
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || !folders_.count(path.substr(0, slash))) {
    return Status::Failed("write " + path + ": no such folder");
  }
  if (folders_.count(path)) return Status::Failed("write " + path + ": is a folder");
  return Status::Ok();
}

std::optional<std::string> MemoryFiles::ReadFile(const std::string& path) {
  const auto found = contents_.find(path);
  if (found == contents_.end()) return std::nullopt;
  return found->second;
}

Status MemoryFiles::UpdateFile(const std::string& path, const Update& update) {
  if (Status status = CanWrite(path); !status.ok()) return status;
  const std::optional<std::string> next = update(ReadFile(path));
  if (!next) return Status::Failed("update " + path + ": declined");
  contents_[path] = *next;
  return Status::Ok();
}

}  // namespace zq
