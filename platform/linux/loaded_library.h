// A shared library opened by its name when first needed instead of linked,
// so that a process that never needs it neither loads it nor fails without
// it. Never closed: code of it may still run on another thread at exit, and
// libraries such as Xlib keep handlers that must stay. Thread-safe once made.
#ifndef ZQ_PLATFORM_LINUX_LOADED_LIBRARY_H_
#define ZQ_PLATFORM_LINUX_LOADED_LIBRARY_H_

#include <dlfcn.h>

#include <string>

namespace zq {

class LoadedLibrary {
 public:
  // `name` is a soname the system's library path resolves, or a path.
  explicit LoadedLibrary(const std::string& name) : handle_(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }

  // Fills `entry` with the library's function `name`; false when the
  // library is not loaded or has no such entry.
  template <typename Function>
  bool Find(const char* name, Function& entry) const {
    entry = handle_ != nullptr ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
    return entry != nullptr;
  }

 private:
  void* handle_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_LOADED_LIBRARY_H_
