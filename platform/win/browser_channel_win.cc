#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/browser_channel.h"
#include "platform/win/unique_handle.h"

namespace zq {
namespace {

class HandleSource : public ByteSource {
 public:
  explicit HandleSource(UniqueHandle handle) : handle_(std::move(handle)) {}
  size_t Read(char* buffer, size_t size) override {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    // A broken pipe is the browser going away: end of input, like any error.
    if (!handle_.valid() || !ReadFile(handle_.get(), buffer, want, &got, nullptr)) return 0;
    return got;
  }

 private:
  UniqueHandle handle_;
};

class HandleSink : public ByteSink {
 public:
  explicit HandleSink(UniqueHandle handle) : handle_(std::move(handle)) {}
  void Write(std::string_view bytes) override { buffer_.append(bytes); }
  void Flush() override {
    std::string_view rest = buffer_;
    while (handle_.valid() && !rest.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(rest.size() > (1u << 20) ? (1u << 20) : rest.size());
      if (!WriteFile(handle_.get(), rest.data(), chunk, &written, nullptr) || written == 0) break;
      rest.remove_prefix(written);
    }
    buffer_.clear();
  }

 private:
  UniqueHandle handle_;
  std::string buffer_;
};

class WinBrowserPipes : public BrowserPipes {
 public:
  WinBrowserPipes(UniqueHandle in, UniqueHandle out) : in_(std::move(in)), out_(std::move(out)) {}
  BrowserChannel channel() override { return {in_, out_}; }

 private:
  HandleSource in_;
  HandleSink out_;
};

// A private, non-inheritable copy of a standard handle.
UniqueHandle TakeStandardHandle(DWORD which) {
  HANDLE original = GetStdHandle(which);
  if (original == nullptr || original == INVALID_HANDLE_VALUE) return UniqueHandle();
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return UniqueHandle();
  }
  return UniqueHandle(copy);
}

// Descriptor `fd` of the C runtime opened on NUL, or closed when NUL cannot
// be opened: either way it no longer leads where it did.
void PointAtNul(int fd, int mode) {
  const int nul = _open("NUL", mode);
  if (nul < 0) {
    _close(fd);
    return;
  }
  if (nul != fd) {
    _dup2(nul, fd);
    _close(nul);
  }
}

}  // namespace

std::unique_ptr<BrowserPipes> TakeBrowserChannel() {
  UniqueHandle in = TakeStandardHandle(STD_INPUT_HANDLE);
  UniqueHandle out = TakeStandardHandle(STD_OUTPUT_HANDLE);
  // From here on the standard handles, and the C runtime's descriptors 0
  // and 1, lead to NUL and to stderr: nothing a library or a child prints
  // can reach the browser's pipe. Without a valid stderr, output goes to
  // NUL too.
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  const bool has_errors = error != nullptr && error != INVALID_HANDLE_VALUE;
  SetStdHandle(STD_OUTPUT_HANDLE, has_errors ? error : nul);
  SetStdHandle(STD_INPUT_HANDLE, nul);
  if (!has_errors || _dup2(2, 1) != 0) PointAtNul(1, _O_WRONLY);
  PointAtNul(0, _O_RDONLY);
  return std::make_unique<WinBrowserPipes>(std::move(in), std::move(out));
}

}  // namespace zq
