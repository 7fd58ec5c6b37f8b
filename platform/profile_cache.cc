#include "platform/profile_cache.h"

#include "platform/profile_files.h"

namespace zq {

std::shared_ptr<const ProfileText> ProfileCache::Load(const std::string& path) {
  const std::lock_guard<std::mutex> hold(lock_);
  const auto kept = copies_.find(path);
  if (kept != copies_.end()) {
    if (files_.Stamp(path) == kept->second.stamp) return kept->second.text;
    copies_.erase(kept);
  }
  std::optional<FileStamp> stamp;
  auto text = std::make_shared<const ProfileText>(DecodeProfileFile(files_.ReadStampedFile(path, stamp).value_or("")));
  if (stamp) copies_.insert_or_assign(path, Copy{*stamp, text});
  return text;
}

void ProfileCache::Forget(const std::string& path) {
  const std::lock_guard<std::mutex> hold(lock_);
  copies_.erase(path);
}

}  // namespace zq
