// INI files parsed once and kept while they stay as they were. A load
// compares the file's stamp (device, inode, size, modification and change
// times) with that of the parsed copy and reads the file again when any
// part differs, so a change another process makes is seen at the next load.
// Once requests are counted (NextRequest), a copy is checked at its first
// load in a request only: a request sees each file as it was at that
// first load, and the next request sees any change since. A copy read too
// soon after a change for its stamp to tell (by the files' own clock,
// Files::StampTimeNow), or from files that keep no stamps, is kept for the
// rest of its request only. Thread-safe.
#ifndef ZQ_PLATFORM_PROFILE_CACHE_H_
#define ZQ_PLATFORM_PROFILE_CACHE_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/files.h"
#include "platform/profile_codec.h"
#include "platform/profile_text.h"

namespace zq {

class ProfileCache {
 public:
  // A file changed this recently may change again within the same stamp:
  // change times advance in ticks of a few milliseconds, and some file
  // systems keep whole seconds or two.
  static constexpr int64_t kUnsettledNs = 2'000'000'000;

  ProfileCache(Files& files, ProfileCodec& codec) : files_(files), codec_(codec) {}
  ProfileCache(const ProfileCache&) = delete;
  ProfileCache& operator=(const ProfileCache&) = delete;

  // The file as it is now (or as it was at its first load in this
  // request), decoded as LoadProfile decodes it and parsed; empty when it
  // is missing or unreadable.
  std::shared_ptr<const ProfileText> Load(const std::string& path);

  // Drops the copy of `path`, after a write of this host's own.
  void Forget(const std::string& path);

  // Starts a request. Until the first call, every load checks its file.
  void NextRequest();

 private:
  struct Copy {
    FileStamp stamp;
    std::shared_ptr<const ProfileText> text;
    bool settled = false;
    uint64_t checked_in = 0;  // the request of the last check
  };

  Files& files_;
  ProfileCodec& codec_;
  std::mutex lock_;
  std::unordered_map<std::string, Copy> copies_;
  uint64_t request_ = 0;  // 0: requests are not counted
};

}  // namespace zq

#endif  // ZQ_PLATFORM_PROFILE_CACHE_H_
