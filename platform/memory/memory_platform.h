// An in-memory platform for unit tests: files in a map, folders that exist
// only when added, a clock a test sets, and a switch that makes every write
// fail.
#ifndef ZQ_PLATFORM_MEMORY_MEMORY_PLATFORM_H_
#define ZQ_PLATFORM_MEMORY_MEMORY_PLATFORM_H_

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/ascii_case.h"
#include "platform/platform.h"
#include "platform/sysfs_hardware.h"

namespace zq {

// Stamps date a change by the clock `now_ns` (0 until set): a write at the
// time it is made, a change made through contents() at the time it is first
// seen. Every change gives the file another file id.
class MemoryFiles : public Files {
 public:
  using Files::UpdateFile;

  std::optional<std::string> ReadFile(const std::string& path) override;
  // Files written for Readers::kEveryone go into `readable_by_everyone`; a
  // replaced file keeps its place there otherwise.
  Status UpdateFile(const std::string& path, const Update& update, Readers readers) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  std::optional<std::string> ReadStampedFile(const std::string& path, std::optional<FileStamp>& stamp) override;
  int64_t StampTimeNow() override { return now_ns; }
  EntryKind Kind(const std::string& path) override {
    if (contents_.count(path)) return EntryKind::kFile;
    return folders_.count(path) ? EntryKind::kFolder : EntryKind::kNone;
  }
  // Lists the folders added and the files in contents(), and the folders
  // that a deeper file or folder implies; fails on the folders in
  // `unreadable` and on a file.
  Status ListFolder(const std::string& path, std::vector<FolderEntry>& entries) override;
  Status RemoveFile(const std::string& path) override {
    if (fail_writes_) return Status::Failed("remove " + path + ": writes fail");
    if (folders_.count(path)) return Status::Failed("remove " + path + ": is a folder");
    contents_.erase(path);
    readable_by_everyone.erase(path);
    return Status::Ok();
  }
  // Fails on a folder that holds a file or a folder.
  Status RemoveFolder(const std::string& path) {
    const std::string inside = path + "/";
    const auto holds = [&inside](const std::string& entry) { return entry.compare(0, inside.size(), inside) == 0; };
    if (!folders_.count(path)) return Status::Failed("rmdir " + path + ": no such folder");
    if (std::any_of(folders_.begin(), folders_.end(), holds) ||
        std::any_of(contents_.begin(), contents_.end(), [&](const auto& file) { return holds(file.first); })) {
      return Status::Failed("rmdir " + path + ": not empty");
    }
    folders_.erase(path);
    return Status::Ok();
  }

  void AddFolder(const std::string& folder) { folders_.insert(folder); }
  bool HasFolder(const std::string& folder) const { return folders_.count(folder) > 0; }
  std::map<std::string, std::string>& contents() { return contents_; }
  void set_fail_writes(bool fail) { fail_writes_ = fail; }

  int64_t now_ns = 0;
  std::set<std::string> unreadable;
  std::set<std::string> readable_by_everyone;
  // Writes of these files fail and change nothing.
  std::set<std::string> failing_writes;
  // Writes of these files fail once the new content is in place, as when
  // the folder cannot be synced after the rename.
  std::set<std::string> unsynced_writes;

 private:
  // The content a stamp was last given for, and that stamp.
  struct Dated {
    std::string content;
    FileStamp stamp;
  };

  Status CanWrite(const std::string& path) const;

  std::set<std::string> folders_;
  std::map<std::string, std::string> contents_;
  std::map<std::string, Dated> dated_;
  uint64_t next_file_id_ = 1;
  bool fail_writes_ = false;
};

class MemoryKnownFolders : public KnownFolders {
 public:
  std::optional<std::string> LocalAppDataLow() override { return app_data; }
  std::optional<std::string> UserConfig() override { return config; }
  std::string TempFolder() override { return temp; }
  std::string SystemRoot() override { return system_root; }
  std::optional<std::string> CommonAppData() override {
    if (no_common_app_data) return std::nullopt;
    return common_app_data.empty() ? system_root + "/var/lib" : common_app_data;
  }
  std::string SystemFolder() override { return system_folder.empty() ? system_root + "/etc/quorrel" : system_folder; }

  std::optional<std::string> app_data = "/home/user/.local/share";
  std::optional<std::string> config = "/home/user/.config";
  std::string temp = "/tmp";
  std::string system_root;
  // When set, these stand in for the folders under `system_root`, as on
  // Windows.
  std::string common_app_data;
  std::string system_folder;
  bool no_common_app_data = false;
};

// String values that a test sets. An empty value name is the key's default
// value; names match without regard to ASCII case.
class MemoryRegistry : public Registry {
 public:
  std::optional<std::string> ReadString(RegistryHive hive, std::string_view key,
                                        std::string_view value_name) override {
    const auto found = values_.find(Name(hive, key, value_name));
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

  void Set(RegistryHive hive, std::string_view key, std::string_view value_name, std::string text) {
    values_[Name(hive, key, value_name)] = std::move(text);
  }

 private:
  using ValueName = std::tuple<RegistryHive, std::string, std::string>;
  static ValueName Name(RegistryHive hive, std::string_view key, std::string_view value_name) {
    return {hive, LowerAscii(key), LowerAscii(value_name)};
  }

  std::map<ValueName, std::string> values_;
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

// A process table: each process with its parent and image name (nullopt
// when the name cannot be learned). The current process is `current`.
class MemoryProcessInfo : public ProcessInfo {
 public:
  struct Process {
    uint32_t parent = 0;
    std::optional<std::string> image;
  };

  uint32_t CurrentProcessId() override { return current; }
  std::optional<std::string> ExecutablePath() override { return executable; }
  std::optional<uint32_t> ParentProcessId(uint32_t pid) override {
    const auto found = table.find(pid);
    if (found == table.end()) return std::nullopt;
    return found->second.parent;
  }
  std::optional<std::string> ImageName(uint32_t pid) override {
    const auto found = table.find(pid);
    if (found == table.end()) return std::nullopt;
    return found->second.image;
  }

  uint32_t current = 100;
  std::optional<std::string> executable = "/opt/quorrel/zq_ext_chrome";
  std::map<uint32_t, Process> table;
};

// An operating system release and the versions of the files that carry one.
class MemorySystemInfo : public SystemInfo {
 public:
  std::optional<std::string> OsRelease() override { return os_release; }
  std::optional<FileVersion> ReadFileVersion(const std::string& path) override {
    const auto found = versions.find(path);
    if (found == versions.end()) return std::nullopt;
    return found->second;
  }

  std::optional<std::string> os_release = "6.1.0-18-amd64";
  std::map<std::string, FileVersion> versions;
};

class MemoryHttpClient : public HttpClient {
 public:
  Status Get(const std::string& url) override {
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(url);
    return Status::Ok();
  }
  std::mutex mutex;
  std::vector<std::string> requests;
};

// Starts nothing; records each attempt as "desktop URL" or "fallback URL",
// and succeeds for the ones that are there.
class MemoryLauncher : public Launcher {
 public:
  Status OpenWithDesktopHandler(const std::string& url) override {
    return Attempt("desktop", url, desktop_handler);
  }
  Status StartFallbackBrowser(const std::string& url) override {
    return Attempt("fallback", url, fallback_browser);
  }

  bool desktop_handler = true;
  bool fallback_browser = false;
  std::vector<std::string> attempts;

 private:
  Status Attempt(const std::string& what, const std::string& url, bool there) {
    attempts.push_back(what + " " + url);
    if (!there) return Status::Failed("start " + what + ": none there");
    return Status::Ok();
  }
};

// A device tree: entries (whose presence is all that counts; an entry
// implies the folders above it), links with their targets, and the IDENTIFY
// data of device nodes. Attribute files live in MemoryFiles.
class MemoryDeviceTree : public DeviceTree {
 public:
  std::vector<std::string> ListFolder(const std::string& path) override {
    if (throw_bad_alloc) throw std::bad_alloc();
    std::set<std::string> names;
    const std::string prefix = path + "/";
    const auto add = [&](const std::string& entry) {
      if (entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0) {
        names.insert(entry.substr(prefix.size(), entry.find('/', prefix.size()) - prefix.size()));
      }
    };
    for (const std::string& entry : entries) add(entry);
    for (const auto& link : links) add(link.first);
    return std::vector<std::string>(names.begin(), names.end());
  }
  bool EntryExists(const std::string& path) override {
    if (links.count(path) || entries.count(path)) return true;
    const std::string folder = path + "/";
    const auto inside = entries.lower_bound(folder);
    return inside != entries.end() && inside->compare(0, folder.size(), folder) == 0;
  }
  std::optional<std::string> LinkTarget(const std::string& path) override {
    const auto found = links.find(path);
    if (found == links.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> AtaIdentify(const std::string& device) override {
    const auto found = identify.find(device);
    if (found == identify.end()) return std::nullopt;
    return found->second;
  }

  std::set<std::string> entries;
  std::map<std::string, std::string> links;
  std::map<std::string, std::string> identify;
  // ListFolder throws, as when memory is exhausted.
  bool throw_bad_alloc = false;
};

// Gives `draws` in order, then the last one again (0 when there is none).
class MemoryRandomSource : public RandomSource {
 public:
  uint32_t Draw() override {
    if (draws.empty()) return 0;
    return draws[std::min(next++, draws.size() - 1)];
  }

  std::vector<uint32_t> draws;
  size_t next = 0;
};

// Makes its folders in MemoryFiles, so that files can be written in them.
// A folder needs its parent ("/" always exists); those in `refused` cannot
// be made, those in `read_only` cannot be written in, and the folders and
// files in `others` belong to another user. Folders made for
// Readers::kEveryone go into the files' `readable_by_everyone`.
class MemoryFolderMaker : public FolderMaker {
 public:
  explicit MemoryFolderMaker(MemoryFiles& files) : files_(files) {}
  bool IsFolder(const std::string& path) override { return files_.HasFolder(path); }
  using FolderMaker::MakeFolder;
  Status MakeFolder(const std::string& path, Readers readers) override {
    if (files_.HasFolder(path)) return Status::Ok();
    if (refused.count(path)) return Status::Failed("mkdir " + path + ": refused");
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size() ||
        (slash > 0 && !files_.HasFolder(path.substr(0, slash)))) {
      return Status::Failed("mkdir " + path + ": no parent folder");
    }
    files_.AddFolder(path);
    if (readers == Readers::kEveryone) files_.readable_by_everyone.insert(path);
    return Status::Ok();
  }
  bool CanWriteIn(const std::string& path) override { return IsFolder(path) && !read_only.count(path); }
  bool OthersCanChange(const std::string& path) override { return others.count(path) > 0; }
  bool BelongsToOthers(const std::string& path) override { return others.count(path) > 0; }
  Status RemoveEmptyFolder(const std::string& path) override { return files_.RemoveFolder(path); }

  std::set<std::string> refused;
  std::set<std::string> read_only;
  std::set<std::string> others;

 private:
  MemoryFiles& files_;
};

struct MemoryPlatform {
  MemoryFiles files;
  MemoryKnownFolders folders;
  MemoryKeyState keys;
  MemoryRegistry registry;
  MemoryAutomation automation;
  MemoryProcessInfo processes;
  MemorySystemInfo system;
  std::shared_ptr<MemoryHttpClient> http = std::make_shared<MemoryHttpClient>();
  MemoryLauncher launcher;
  // The hardware is read as on Linux, from the tree in `devices` and the
  // attribute files in `files`.
  MemoryDeviceTree devices;
  SysfsHardware hardware{files, folders, devices};
  MemoryRandomSource random;
  MemoryFolderMaker folder_maker{files};
  // INI files in memory are UTF-8.
  Utf8ProfileCodec profile_codec;
  Platform platform{files, folders, keys, registry, automation, processes, system,
                    http, launcher, hardware, random, folder_maker, profile_codec};
};

}  // namespace zq

#endif  // ZQ_PLATFORM_MEMORY_MEMORY_PLATFORM_H_
