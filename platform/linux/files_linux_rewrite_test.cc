// How LinuxFiles replaces a file, seen through its system calls: the order
// of the durable steps, a failure at each, the fallbacks where the file
// system has no unnamed files or /proc is missing, and what a link or file
// planted on the way can do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/files_linux.h"
#include "platform/linux/test_folder.h"

namespace zq {
namespace {

// The real calls, each named in `steps` as it is asked for. A step named in
// `failing`, alone for every time or as "step#n" for its n-th time, fails
// with `error` instead. `before` runs just before a call goes through.
class RecordingCalls : public FileCalls {
 public:
  explicit RecordingCalls(std::string watched) : watched_(std::move(watched)) {}

  int OpenAt(int folder, const char* name, int flags, mode_t mode) override {
    const char* step = (flags & O_TMPFILE) == O_TMPFILE ? "open unnamed" : (flags & O_CREAT) ? "create" : "open";
    return Step(step, name) ? -1 : FileCalls::OpenAt(folder, name, flags, mode);
  }
  ssize_t Write(int fd, const void* bytes, size_t size) override {
    return Step("write", "") ? -1 : FileCalls::Write(fd, bytes, size);
  }
  int ChangeMode(int fd, mode_t mode) override { return Step("chmod", "") ? -1 : FileCalls::ChangeMode(fd, mode); }
  int Sync(int fd) override {
    struct stat info;
    const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (folder) held_at_folder_sync.push_back(Content(watched_));
    return Step(folder ? "sync folder" : "sync file", "") ? -1 : FileCalls::Sync(fd);
  }
  int LinkAt(int from_folder, const char* from, int to_folder, const char* to, int flags) override {
    return Step("link", to) ? -1 : FileCalls::LinkAt(from_folder, from, to_folder, to, flags);
  }
  int RenameAt(int from_folder, const char* from, int to_folder, const char* to) override {
    if (Step("rename", from)) return -1;
    held_before_rename.push_back(Content(watched_));
    return FileCalls::RenameAt(from_folder, from, to_folder, to);
  }

  static std::string Content(const std::string& path) {
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
  }

  std::vector<std::string> steps;
  std::set<std::string> failing;
  int error = EIO;
  std::function<void(const std::string& step, const std::string& name)> before;
  // What the watched file held just before each rename and folder sync.
  std::vector<std::string> held_before_rename;
  std::vector<std::string> held_at_folder_sync;

 private:
  // True when the step is to fail.
  bool Step(const std::string& step, const std::string& name) {
    steps.push_back(step);
    const int n = ++counts_[step];
    if (failing.count(step) || failing.count(step + "#" + std::to_string(n))) {
      errno = error;
      return true;
    }
    if (before) before(step, name);
    return false;
  }

  std::string watched_;
  std::map<std::string, int> counts_;
};

// The three ways a rewrite goes, by what the system lacks.
struct Way {
  const char* name;
  std::set<std::string> missing;
  int error;  // what the missing calls fail with
};
const Way kUnnamed = {"unnamed", {}, 0};
const Way kNoProc = {"no_proc", {"link"}, ENOENT};
const Way kNoTmpfile = {"no_tmpfile", {"open unnamed"}, EOPNOTSUPP};

class LinuxFilesRewriteTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path(name); }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const { return RecordingCalls::Content(Path(name)); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  mode_t Mode(const std::string& name) const {
    struct stat info {};
    lstat(Path(name).c_str(), &info);
    return info.st_mode & 07777;
  }

  const TestFolder folder_{"zq-rewrite"};
};

Files::Update To(const std::string& content) {
  return [content](const std::optional<std::string>&) { return content; };
}

// The content is on disk before it takes the file's name, and the name is
// on disk before the write reports success; the old file stays in place
// until the rename.
TEST_F(LinuxFilesRewriteTest, EachWayWritesSyncsRenamesThenSyncsTheFolder) {
  struct {
    Way way;
    std::vector<std::string> steps;
  } const cases[] = {
      {kUnnamed, {"open", "open unnamed", "chmod", "write", "sync file", "link", "rename", "sync folder"}},
      {kNoProc,
       {"open", "open unnamed", "chmod", "write", "sync file", "link", "create", "chmod", "write", "sync file",
        "rename", "sync folder"}},
      {kNoTmpfile, {"open", "open unnamed", "create", "chmod", "write", "sync file", "rename", "sync folder"}},
  };
  for (const auto& c : cases) {
    Write("list", "old\n");
    RecordingCalls calls(Path("list"));
    calls.failing = c.way.missing;
    calls.error = c.way.error;
    const Status status = LinuxFiles(LinuxFiles::kDefaultLockWait, calls).UpdateFile(Path("list"), To("new\n"));
    EXPECT_TRUE(status.ok()) << c.way.name << ": " << status.message();
    EXPECT_EQ(calls.steps, c.steps) << c.way.name;
    EXPECT_EQ(calls.held_before_rename, std::vector<std::string>{"old\n"}) << c.way.name;
    EXPECT_EQ(calls.held_at_folder_sync, std::vector<std::string>{"new\n"}) << c.way.name;
    EXPECT_EQ(Names(), std::set<std::string>{"list"}) << c.way.name << ": no temporary file left";
  }
}

// A step that fails fails the write and says which; up to the rename the
// old file stays as it was, and nothing is left of the new one. A folder
// that cannot be synced after the rename fails the write too, with the new
// content in place.
TEST_F(LinuxFilesRewriteTest, AFailedStepIsReportedAndLeavesTheOldFileOrTheNewOne) {
  const std::string list = Path("list");
  struct {
    Way way;
    std::string failing;
    std::string says;  // how the message starts
    std::string left;  // what the file holds afterwards
  } const cases[] = {
      {kUnnamed, "chmod", "chmod " + list, "old\n"},
      {kUnnamed, "write", "write " + list, "old\n"},
      {kUnnamed, "sync file", "sync " + list, "old\n"},
      {kUnnamed, "rename", "rename .list.", "old\n"},
      {kUnnamed, "sync folder", "sync folder " + folder_.path(), "new\n"},
      {kNoProc, "write#2", "write " + list, "old\n"},
      {kNoProc, "sync file#2", "sync " + list, "old\n"},
      {kNoProc, "create", "create .list.", "old\n"},
      {kNoProc, "rename", "rename .list.", "old\n"},
      {kNoProc, "sync folder", "sync folder " + folder_.path(), "new\n"},
      {kNoTmpfile, "create", "create .list.", "old\n"},
      {kNoTmpfile, "write", "write " + list, "old\n"},
      {kNoTmpfile, "sync file", "sync " + list, "old\n"},
      {kNoTmpfile, "rename", "rename .list.", "old\n"},
      {kNoTmpfile, "sync folder", "sync folder " + folder_.path(), "new\n"},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.way.name) + " " + c.failing;
    Write("list", "old\n");
    RecordingCalls calls(list);
    calls.failing = c.way.missing;
    calls.failing.insert(c.failing);
    const Status status = LinuxFiles(LinuxFiles::kDefaultLockWait, calls).UpdateFile(list, To("new\n"));
    EXPECT_FALSE(status.ok()) << name;
    EXPECT_EQ(status.message().rfind(c.says, 0), 0u) << name << ": " << status.message();
    EXPECT_NE(status.message().find("Input/output error"), std::string::npos) << name << ": " << status.message();
    EXPECT_EQ(Read("list"), c.left) << name;
    EXPECT_EQ(Names(), std::set<std::string>{"list"}) << name << ": no temporary file left";
  }
}

// Without unnamed files or /proc the new file is made under a temporary name
// in a folder that others may write in too: what is planted under the names
// it tries must be neither followed nor written into.
TEST_F(LinuxFilesRewriteTest, PlantedTemporaryNamesAreSkippedNeverFollowed) {
  struct {
    Way way;
    int planted;  // how many names in a row are taken
    bool ok;
  } const cases[] = {
      {kNoTmpfile, 2, true},
      {kNoProc, 2, true},
      {kNoTmpfile, 1000, false},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.way.name) + " " + std::to_string(c.planted);
    for (const std::string& entry : Names()) std::filesystem::remove(Path(entry));
    Write("list", "old\n");
    Write("target", "target\n");
    RecordingCalls calls(Path("list"));
    calls.failing = c.way.missing;
    calls.error = c.way.error;
    std::vector<std::string> planted;
    calls.before = [&](const std::string& step, const std::string& temp) {
      if (step != "create" || static_cast<int>(planted.size()) >= c.planted) return;
      // A link to another file, then a file of another content, in turn.
      if (planted.size() % 2 == 0) {
        std::filesystem::create_symlink(Path("target"), Path(temp));
      } else {
        Write(temp, "planted\n");
      }
      planted.push_back(temp);
    };
    const Status status = LinuxFiles(LinuxFiles::kDefaultLockWait, calls).UpdateFile(Path("list"), To("new\n"));
    EXPECT_EQ(status.ok(), c.ok) << name << ": " << status.message();
    if (!c.ok) {
      EXPECT_NE(status.message().find("every temporary name is taken"), std::string::npos) << name;
    }
    EXPECT_EQ(Read("list"), c.ok ? "new\n" : "old\n") << name;
    EXPECT_FALSE(std::filesystem::is_symlink(Path("list"))) << name;
    EXPECT_EQ(Read("target"), "target\n") << name << ": the link was followed";
    for (size_t i = 0; i < planted.size(); ++i) {
      if (i % 2 == 0) {
        EXPECT_TRUE(std::filesystem::is_symlink(Path(planted[i]))) << name << ": " << planted[i];
      } else {
        EXPECT_EQ(Read(planted[i]), "planted\n") << name << ": " << planted[i];
      }
    }
  }
  // The next writer takes the planted names for those of a killed writer:
  // the links go, not what they name.
  EXPECT_TRUE(LinuxFiles().UpdateFile(Path("list"), To("next\n")).ok());
  EXPECT_EQ(Names(), (std::set<std::string>{"list", "target"}));
  EXPECT_EQ(Read("target"), "target\n");
}

// A link put in the file's place after its path was resolved, and before it
// is opened, is refused: it would hand out, and have the write copy, the
// file it names.
TEST_F(LinuxFilesRewriteTest, ALinkSwappedInBeforeTheOpenIsRefused) {
  struct {
    const char* name;
    std::function<bool(LinuxFiles&)> reads;  // true when the secret showed
  } const cases[] = {
      {"read", [&](LinuxFiles& files) { return files.ReadFile(Path("list")) == "secret\n"; }},
      {"stamped_read",
       [&](LinuxFiles& files) {
         std::optional<FileStamp> stamp;
         return files.ReadStampedFile(Path("list"), stamp) == "secret\n";
       }},
      {"update",
       [&](LinuxFiles& files) {
         const Status status = files.UpdateFile(
             Path("list"), [](const std::optional<std::string>& old) { return old.value_or("") + "+"; });
         EXPECT_NE(status.message().find("Too many levels of symbolic links"), std::string::npos) << status.message();
         return status.ok();
       }},
  };
  for (const auto& c : cases) {
    for (const std::string& entry : Names()) std::filesystem::remove(Path(entry));
    Write("list", "mine\n");
    Write("secret", "secret\n");
    RecordingCalls calls(Path("list"));
    calls.before = [&](const std::string& step, const std::string& name) {
      if (step != "open" || name != Path("list")) return;
      std::filesystem::remove(Path("list"));
      std::filesystem::create_symlink(Path("secret"), Path("list"));
    };
    LinuxFiles files(LinuxFiles::kDefaultLockWait, calls);
    EXPECT_FALSE(c.reads(files)) << c.name;
    EXPECT_EQ(Read("secret"), "secret\n") << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(Path("list"))) << c.name;
  }
}

// Sets the process's umask while it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(umask(mask)) {}
  ~Umask() { umask(saved_); }

 private:
  mode_t saved_;
};

// A replaced file keeps its permissions, a new one gets what the umask
// leaves, whichever way the rewrite goes; Readers::kEveryone makes it 0644
// whatever came before, even when the content is already right.
TEST_F(LinuxFilesRewriteTest, TheNewFileHasThePermissionsAsked) {
  struct {
    const char* name;
    std::optional<mode_t> old;  // nullopt: no file before
    const char* old_content;
    Readers readers;
    mode_t mode;
  } const cases[] = {
      {"kept", 0640, "old\n", Readers::kDefault, 0640},
      {"kept_narrow", 0600, "old\n", Readers::kDefault, 0600},
      {"new_under_umask", std::nullopt, "", Readers::kDefault, 0600},
      {"everyone_over_narrow", 0600, "old\n", Readers::kEveryone, 0644},
      {"everyone_over_wide", 0666, "old\n", Readers::kEveryone, 0644},
      {"everyone_new", std::nullopt, "", Readers::kEveryone, 0644},
      {"everyone_same_content", 0600, "new\n", Readers::kEveryone, 0644},
  };
  const Umask umask(077);
  for (const Way& way : {kUnnamed, kNoProc, kNoTmpfile}) {
    for (const auto& c : cases) {
      const std::string name = std::string(way.name) + " " + c.name;
      std::filesystem::remove(Path("list"));
      if (c.old) {
        Write("list", c.old_content);
        ASSERT_EQ(chmod(Path("list").c_str(), *c.old), 0);
      }
      RecordingCalls calls(Path("list"));
      calls.failing = way.missing;
      calls.error = way.error;
      const Status status =
          LinuxFiles(LinuxFiles::kDefaultLockWait, calls).UpdateFile(Path("list"), To("new\n"), c.readers);
      EXPECT_TRUE(status.ok()) << name << ": " << status.message();
      EXPECT_EQ(Read("list"), "new\n") << name;
      EXPECT_EQ(Mode("list"), c.mode) << name;
    }
  }
}

}  // namespace
}  // namespace zq
