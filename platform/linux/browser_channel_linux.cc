// The browser's pipes on Linux: descriptors 0 and 1 are moved to
// close-on-exec descriptors, 1 then points at stderr and 0 at /dev/null, and
// SIGPIPE is ignored.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/browser_channel.h"
#include "platform/linux/unique_fd.h"

namespace zq {
namespace {

class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  size_t Read(char* buffer, size_t size) override {
    if (fd_ < 0) return 0;
    for (;;) {
      const ssize_t n = read(fd_, buffer, size);
      if (n < 0 && errno == EINTR) continue;
      return n < 0 ? 0 : static_cast<size_t>(n);
    }
  }

 private:
  int fd_;
};

class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override { pending_.append(bytes); }
  void Flush() override {
    std::string_view rest = pending_;
    while (fd_ >= 0 && !rest.empty()) {
      const ssize_t n = write(fd_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      rest.remove_prefix(static_cast<size_t>(n));
    }
    pending_.clear();
  }

 private:
  int fd_;
  std::string pending_;
};

// Moves `fd` to a close-on-exec descriptor above 2 and puts `replacement`
// in its place. Returns the new descriptor, -1 when `fd` was not open.
int MoveAside(int fd, int replacement) {
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (replacement >= 0) dup2(replacement, fd);
  return moved;
}

class FdPipes : public BrowserPipes {
 public:
  FdPipes(int in, int out) : in_(in), out_(out) {}
  BrowserChannel channel() override { return BrowserChannel{in_, out_}; }

 private:
  FdSource in_;
  FdSink out_;
};

}  // namespace

std::unique_ptr<BrowserPipes> TakeBrowserChannel() {
  signal(SIGPIPE, SIG_IGN);
  UniqueFd null_device(open("/dev/null", O_RDWR | O_CLOEXEC));
  const int error_output = fcntl(2, F_GETFD) >= 0 ? 2 : null_device.get();
  const int in = MoveAside(0, null_device.get());
  const int out = MoveAside(1, error_output);
  // Opened in the place of a closed standard descriptor, it now serves as
  // that descriptor and stays open.
  if (null_device.get() <= 2) null_device.release();
  return std::make_unique<FdPipes>(in, out);
}

}  // namespace zq
