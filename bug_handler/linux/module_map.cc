#include "bug_handler/linux/module_map.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zq {
namespace {

// Reads a file line by line into a fixed buffer; longer lines are cut.
// Static instances only: it holds 8 KiB.
class LineReader {
 public:
  void Start(int fd) {
    fd_ = fd;
    begin_ = end_ = 0;
  }

  // The next line without its end, NUL-terminated; null at the end.
  const char* Next() {
    size_t length = 0;
    bool any = false;
    for (;;) {
      if (begin_ == end_) {
        const ssize_t got = read(fd_, chunk_, sizeof chunk_);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        begin_ = 0;
        end_ = static_cast<size_t>(got);
      }
      any = true;
      const char c = chunk_[begin_++];
      if (c == '\n') break;
      if (length + 1 < sizeof line_) line_[length++] = c;
    }
    line_[length] = '\0';
    return any ? line_ : nullptr;
  }

 private:
  int fd_;
  char chunk_[4096];
  size_t begin_;
  size_t end_;
  char line_[4096 + 256];
};

Module g_modules[ModuleMap::kMaxModules];
char g_paths[64 * 1024];
size_t g_paths_used;
LineReader g_reader;

// Reads a hexadecimal number and moves past it.
uintptr_t ReadHex(const char*& at) {
  uintptr_t value = 0;
  for (;; ++at) {
    const char c = *at;
    if (c >= '0' && c <= '9') {
      value = value * 16 + static_cast<uintptr_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value = value * 16 + static_cast<uintptr_t>(c - 'a' + 10);
    } else {
      return value;
    }
  }
}

// Moves past the next `count` fields separated by spaces.
void SkipFields(const char*& at, int count) {
  for (int i = 0; i < count; ++i) {
    while (*at == ' ') ++at;
    while (*at != ' ' && *at != '\0') ++at;
  }
  while (*at == ' ') ++at;
}

}  // namespace

void ModuleMap::Add(uintptr_t start, uintptr_t end, uintptr_t offset, const char* path, size_t path_length) {
  // A file's mappings are listed one after the other: they make one module.
  if (count_ > 0) {
    Module& last = modules_[count_ - 1];
    if (strncmp(last.path, path, path_length) == 0 && last.path[path_length] == '\0') {
      if (end > last.end) last.end = end;
      return;
    }
  }
  if (count_ == kMaxModules || path_length + 1 > sizeof g_paths - g_paths_used) return;
  char* stored = g_paths + g_paths_used;
  memcpy(stored, path, path_length);
  stored[path_length] = '\0';
  g_paths_used += path_length + 1;
  modules_[count_++] = Module{start - offset, start, end, stored};
}

bool ModuleMap::Load() {
  modules_ = g_modules;
  count_ = 0;
  g_paths_used = 0;
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  g_reader.Start(fd);
  // "start-end perms offset dev inode   path"
  while (const char* line = g_reader.Next()) {
    const char* at = line;
    const uintptr_t start = ReadHex(at);
    if (*at++ != '-') continue;
    const uintptr_t end = ReadHex(at);
    SkipFields(at, 1);
    const uintptr_t offset = ReadHex(at);
    SkipFields(at, 2);
    // Only files: not [heap], [stack], anonymous memory.
    if (*at == '/') Add(start, end, offset, at, strlen(at));
  }
  close(fd);
  return true;
}

const Module* ModuleMap::Find(uintptr_t address) const {
  for (size_t i = 0; i < count_; ++i) {
    if (address >= modules_[i].start && address < modules_[i].end) return &modules_[i];
  }
  return nullptr;
}

}  // namespace zq
