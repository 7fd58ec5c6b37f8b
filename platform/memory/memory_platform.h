// An in-memory platform for unit tests: files in a map, folders that exist
// only when added, and a switch that makes every write fail.
#ifndef ZQ_PLATFORM_MEMORY_MEMORY_PLATFORM_H_
#define ZQ_PLATFORM_MEMORY_MEMORY_PLATFORM_H_

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// An agent object that records every call as "method(arg, arg...)" with
// its arguments in declared order, and answers through `answer`.
class MemoryAutomation : public Automation {
 public:
  using Answer = std::function<bool(const std::u16string& method, const std::vector<Variant>& args, Variant* result)>;

  std::optional<std::string> ClassIdFromProgId(std::u16string_view) override {
    if (registered) return std::string("{memory}");
    return std::nullopt;
  }
  void Initialize() override { calls.push_back("Initialize"); }
  void Uninitialize() override { calls.push_back("Uninitialize"); }
  std::unique_ptr<AutomationObject> CreateInstance(const std::string&) override;

  bool registered = true;
  std::vector<std::u16string> methods = {u"GetInfo", u"AddTask4", u"CommitTasks4", u"CancelTasks"};
  // By default every call succeeds and answers 1.
  Answer answer = [](const std::u16string&, const std::vector<Variant>&, Variant* result) {
    if (result) *result = Variant::Int32(1);
    return true;
  };
  std::vector<std::string> calls;
};

struct MemoryPlatform {
  MemoryFiles files;
  MemoryKnownFolders folders;
  MemoryKeyState keys;
  Registry registry{files, folders};
  MemoryAutomation automation;
  Platform platform{files, folders, keys, registry, automation};
};

}  // namespace zq

#endif  // ZQ_PLATFORM_MEMORY_MEMORY_PLATFORM_H_
