// Owns a kernel handle and closes it once. Move-only.
#ifndef ZQ_PLATFORM_WIN_UNIQUE_HANDLE_H_
#define ZQ_PLATFORM_WIN_UNIQUE_HANDLE_H_

#include <windows.h>

namespace zq {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  // Takes `handle`; INVALID_HANDLE_VALUE and null both mean none.
  explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  // Leaves other empty, so only this object closes the handle.
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // Closes any handle held here before taking other's.
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  // Null is the only empty state, since INVALID_HANDLE_VALUE is never stored.
  bool valid() const { return handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  // Gives up ownership without closing; the caller must close the returned handle.
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  // Closes the current handle first, then stores the new one, mapping INVALID_HANDLE_VALUE to null
  // as the constructor does.
  void reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_UNIQUE_HANDLE_H_
