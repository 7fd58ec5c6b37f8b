// The one owner of a file descriptor: closes it when destroyed or reset.
// Move-only; used by one thread at a time.
#ifndef ZQ_PLATFORM_LINUX_UNIQUE_FD_H_
#define ZQ_PLATFORM_LINUX_UNIQUE_FD_H_

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zq {

class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes `fd`, which may be -1 (nothing, as open(2) returns on failure).
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes what is held and takes `fd`. errno is kept, so that a caller
  // leaving on a failure can still report it.
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      const int saved = errno;
      close(fd_);
      errno = saved;
    }
    fd_ = fd;
  }

  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_UNIQUE_FD_H_
