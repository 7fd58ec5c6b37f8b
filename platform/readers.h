// Who may read a file or folder that the platform makes.
#ifndef ZQ_PLATFORM_READERS_H_
#define ZQ_PLATFORM_READERS_H_

namespace zq {

enum class Readers {
  // A file that is replaced keeps its permissions; a new file or folder gets
  // those the system gives by default (on Linux, what the umask leaves of
  // 0666 or 0755).
  kDefault,
  // Every user may read it (and enter a folder); only this user may change
  // it, whatever the defaults say: 0644 for a file and 0755 for a folder on
  // Linux, from the moment it has its name. Windows ignores the request: a
  // new entry gets what its folder passes on.
  kEveryone,
};

}  // namespace zq

#endif  // ZQ_PLATFORM_READERS_H_
