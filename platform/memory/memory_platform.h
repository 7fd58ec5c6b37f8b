// An in-memory platform for unit tests: files in a map, folders that exist
// only when added, and a switch that makes every write fail.
#ifndef ZQ_PLATFORM_MEMORY_MEMORY_PLATFORM_H_
#define ZQ_PLATFORM_MEMORY_MEMORY_PLATFORM_H_

#include <map>
#include <set>
#include <string>

#include "platform/platform.h"

namespace zq {

class MemoryFiles : public Files {
 public:
  std::optional<std::string> ReadFile(const std::string& path) override;
  bool AppendToFile(const std::string& path, std::string_view text) override;
  bool UpdateFile(const std::string& path, const Update& update) override;

  void AddFolder(const std::string& folder) { folders_.insert(folder); }
  std::map<std::string, std::string>& contents() { return contents_; }
  void set_fail_writes(bool fail) { fail_writes_ = fail; }

 private:
  bool CanWrite(const std::string& path) const;

  std::set<std::string> folders_;
  std::map<std::string, std::string> contents_;
  bool fail_writes_ = false;
};

class MemoryKnownFolders : public KnownFolders {
 public:
  std::string LocalAppDataLow() override { return app_data; }
  std::string TempFolder() override { return temp; }
  std::string SystemRoot() override { return system_root; }

  std::string app_data = "/home/user/.local/share";
  std::string temp = "/tmp";
  std::string system_root;
};

class MemoryKeyState : public KeyState {
 public:
  bool IsControlKeyDown() override { return control_down; }
  bool control_down = false;
};

struct MemoryPlatform {
  MemoryFiles files;
  MemoryKnownFolders folders;
  MemoryKeyState keys;
  Platform platform{files, folders, keys};
};

}  // namespace zq

#endif  // ZQ_PLATFORM_MEMORY_MEMORY_PLATFORM_H_
