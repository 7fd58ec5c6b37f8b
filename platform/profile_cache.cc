#include "platform/profile_cache.h"

namespace zq {

std::shared_ptr<const ProfileText> ProfileCache::Load(const std::string& path) {
  const std::lock_guard<std::mutex> hold(lock_);
  const auto kept = copies_.find(path);
  if (kept != copies_.end()) {
    Copy& copy = kept->second;
    if (request_ != 0 && copy.checked_in == request_) return copy.text;
    if (copy.settled && files_.Stamp(path) == copy.stamp) {
      copy.checked_in = request_;
      return copy.text;
    }
    copies_.erase(kept);
  }
  // Taken before the file is read: a change made after this moment gets a
  // later change time than one that settled before it.
  const int64_t now = files_.StampTimeNow();
  std::optional<FileStamp> stamp;
  auto text = std::make_shared<const ProfileText>(codec_.Decode(files_.ReadStampedFile(path, stamp).value_or("")));
  const bool settled = stamp && stamp->changed_ns < now - kUnsettledNs;
  if (settled || request_ != 0) copies_.insert_or_assign(path, Copy{stamp.value_or(FileStamp{}), text, settled, request_});
  return text;
}

void ProfileCache::Forget(const std::string& path) {
  const std::lock_guard<std::mutex> hold(lock_);
  copies_.erase(path);
}

void ProfileCache::NextRequest() {
  const std::lock_guard<std::mutex> hold(lock_);
  ++request_;
}

}  // namespace zq
