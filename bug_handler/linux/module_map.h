// The files mapped into this process (executable, shared libraries) with
// their address ranges, read from /proc/self/maps with open and read only.
// Async-signal-safe; one instance at a time (its storage is static).
#ifndef ZQ_BUG_HANDLER_LINUX_MODULE_MAP_H_
#define ZQ_BUG_HANDLER_LINUX_MODULE_MAP_H_

#include <cstddef>
#include <cstdint>

namespace zq {

struct Module {
  uintptr_t base;   // where the file's offset 0 is mapped: addresses in
                    // the file are relative to it
  uintptr_t start;  // the first mapped byte
  uintptr_t end;    // one past the last
  const char* path;
};

class ModuleMap {
 public:
  static constexpr size_t kMaxModules = 512;

  // Reads the current mappings; false when /proc/self/maps cannot be read.
  // Modules past kMaxModules, or whose paths no longer fit, are left out.
  bool Load();

  size_t size() const { return count_; }
  const Module& at(size_t index) const { return modules_[index]; }
  // The module that holds `address`; null when none does.
  const Module* Find(uintptr_t address) const;

 private:
  void Add(uintptr_t start, uintptr_t end, uintptr_t offset, const char* path, size_t path_length);

  Module* modules_ = nullptr;
  size_t count_ = 0;
};

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_LINUX_MODULE_MAP_H_
