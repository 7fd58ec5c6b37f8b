/*
 * Tests LinuxFiles against real files in a temporary folder that each test gets to itself. The
 * tests cover failed writes that leave the old content, updates that append or replace, a folder
 * lock that is never freed, a file size limit, stale temporary files, links owned by another user,
 * stamps taken through links, Kind and RemoveFile, and folder listings. Each test makes its own
 * LinuxFiles, mostly with the default lock wait and the real system calls. The folder's contents
 * are the only state the steps share, so later checks read back what earlier calls left.
 */
#include "platform/linux/files_linux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/linux/test_folder.h"
#include "platform/linux/unique_fd.h"
#include "platform/test_folder_listing.h"

namespace zq {
namespace {

// LinuxFiles over real files in a temporary folder of the test's own.
class LinuxFilesTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path(name); }

  // Creates or truncates the file and writes the bytes exactly, since the stream is binary.
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  // A missing or empty file reads as an empty string, so a check cannot tell those two apart.
  std::string Read(const std::string& name) const {
    std::ostringstream content;
    content << std::ifstream(Path(name), std::ios::binary).rdbuf();
    return content.str();
  }

  const TestFolder folder_{"zq-files"};
};

// An update that gives back nullopt declines to write, and UpdateFile then reports failure ending
// in "declined".
std::optional<std::string> Declined(const std::optional<std::string>&) { return std::nullopt; }
std::optional<std::string> NewContent(const std::optional<std::string>&) { return "new\n"; }
// A missing file counts as empty, so the first AddLine("a") on no file yields "a\n".
Files::Update AddLine(const std::string& line) {
  return [line](const std::optional<std::string>& content) { return content.value_or("") + line + "\n"; };
}

// Every case fails before anything on disk changes: no folder is made for a missing parent, a
// folder is not replaced, and a declined or unnamed update writes nothing.
TEST_F(LinuxFilesTest, AFailedWriteSaysWhyAndChangesNothing) {
  std::filesystem::create_directory(Path("sub"));
  Write("list", "kept\n");
  LinuxFiles files;
  struct {
    const char* name;
    std::function<Status()> write;
    std::string says;
  } const cases[] = {
      {"update_in_missing_folder", [&] { return files.UpdateFile(Path("none/list"), NewContent); },
       "open folder " + Path("none") + ": No such file or directory"},
      {"update_of_a_folder", [&] { return files.UpdateFile(Path("sub"), NewContent); },
       Path("sub") + ": not a regular file"},
      {"declined_update", [&] { return files.UpdateFile(Path("list"), Declined); }, Path("list") + ": declined"},
      {"no_path", [&] { return files.UpdateFile("", NewContent); }, "no file named"},
  };
  for (const auto& c : cases) {
    const Status status = c.write();
    EXPECT_FALSE(status.ok()) << c.name;
    // Messages are matched anywhere in the text, not only at its start.
    EXPECT_NE(status.message().find(c.says), std::string::npos) << c.name << ": " << status.message();
  }
  EXPECT_EQ(Read("list"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(Path("none")));
  EXPECT_TRUE(std::filesystem::is_directory(Path("sub")));
}

// Appending "a" and then "b" leaves "a\nb\n". Writing content the file already holds still
// succeeds.
TEST_F(LinuxFilesTest, WritesReportSuccess) {
  LinuxFiles files;
  EXPECT_TRUE(files.UpdateFile(Path("list"), AddLine("a")).ok());
  EXPECT_TRUE(files.UpdateFile(Path("list"), AddLine("b")).ok());
  EXPECT_EQ(Read("list"), "a\nb\n");
  EXPECT_TRUE(files.UpdateFile(Path("list"), NewContent).ok());
  EXPECT_TRUE(files.UpdateFile(Path("list"), NewContent).ok()) << "already holds it";
  EXPECT_EQ(Read("list"), "new\n");
  // Exactly one entry, the list itself, shows that no temporary file was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1) << "no temporary file left";
}

// Another process holds the folder's lock and never lets go: the write fails
// once the wait is over, and the next one, after the lock is free, succeeds.
TEST_F(LinuxFilesTest, ALockHeldForeverFailsTheWriteInsteadOfHanging) {
  Write("list", "kept\n");
  // A wait of 20 ms keeps the test short. The default wait would take ten seconds for each failed
  // write.
  LinuxFiles files(std::chrono::milliseconds(20));
  {
    // flock locks belong to an open file description, so this separate descriptor conflicts with
    // LinuxFiles even inside the same process.
    const UniqueFd holder(open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(flock(holder.get(), LOCK_EX), 0);
    // Both kinds of update, the one that appends and the one that replaces, must time out with a
    // message that starts with "lock <folder>: still held".
    for (const Status& status :
         {files.UpdateFile(Path("list"), AddLine("a")), files.UpdateFile(Path("list"), NewContent)}) {
      EXPECT_FALSE(status.ok());
      EXPECT_EQ(status.message().rfind("lock " + folder_.path() + ": still held", 0), 0u) << status.message();
    }
    EXPECT_EQ(Read("list"), "kept\n");
  }
  // The holder's descriptor closed at the end of the block, which freed the lock, so this write
  // succeeds and appends to the untouched "kept\n".
  EXPECT_TRUE(files.UpdateFile(Path("list"), AddLine("b")).ok());
  EXPECT_EQ(Read("list"), "kept\nb\n");
}

// A file of the given size at most, as on a disk that is nearly full; the
// signal that would end the process is ignored meanwhile.
class FileSizeLimit {
 public:
  // Only the soft limit changes. With SIGXFSZ ignored, a write past the limit fails with EFBIG
  // instead of ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    signal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit first and the signal handler second, so the handler is not restored while
  // the limit still applies.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, signal_);
  }

 private:
  rlimit saved_;
  sighandler_t signal_;
};

TEST_F(LinuxFilesTest, AWriteThatRunsOutOfRoomChangesNothing) {
  Write("list", "kept\n");
  Status status;
  {
    // The new content "kept\na longer entry\n" is 20 bytes, more than the 8 allowed, so writing
    // the new file fails partway.
    const FileSizeLimit limit(8);
    status = LinuxFiles().UpdateFile(Path("list"), AddLine("a longer entry"));
  }
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("File too large"), std::string::npos) << status.message();
  EXPECT_EQ(Read("list"), "kept\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1) << "no temporary file left";
}

// Temporary files are made only under the folder's lock, so the next writer
// knows that those it finds belong to writers that were killed.
TEST_F(LinuxFilesTest, TemporaryFilesOfKilledWritersGoWithTheNextWrite) {
  // Names of the form dot, file name, two numbers and .tmp count as stale, even when they belong
  // to another file's name.
  const std::vector<std::string> stale = {".list.4242.0.tmp", ".ChromeCfg.17.3.tmp"};
  // Each near miss fails one part of that form: a number is missing, the leading dot is missing, a
  // part is not a number, or something follows .tmp. All of them must stay.
  const std::vector<std::string> others = {".list.tmp", "list.1.2.tmp", ".list.x.2.tmp", ".list.1.2.tmp~", "list"};
  for (const std::string& name : stale) Write(name, "half");
  for (const std::string& name : others) Write(name, "kept");
  EXPECT_TRUE(LinuxFiles().UpdateFile(Path("list"), NewContent).ok());
  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
  for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
}

// A link planted in a shared folder by another user must neither hand out
// the file it names nor be replaced by a copy of it; links of this user and
// of root are followed, one at a time.
TEST_F(LinuxFilesTest, LinksOfAnotherUserNameNoFile) {
  // Any uid other than the test's own serves to make the link belong to someone else.
  constexpr uid_t kOtherUser = 65534;
  Write("private", "secret\n");
  std::filesystem::create_symlink(Path("private"), Path("planted"));
  if (lchown(Path("planted").c_str(), kOtherUser, kOtherUser) != 0) {
    GTEST_SKIP() << "giving a link to another user needs root";
  }
  // A link of this user that leads to the other user's link must be refused as well, because each
  // link in the chain is judged on its own.
  std::filesystem::create_symlink(Path("planted"), Path("own_to_planted"));
  std::filesystem::create_symlink(Path("private"), Path("own"));
  LinuxFiles files;
  for (const char* name : {"planted", "own_to_planted"}) {
    EXPECT_EQ(files.ReadFile(Path(name)), std::nullopt) << name;
    const Status status = files.UpdateFile(Path(name), AddLine("more"));
    EXPECT_FALSE(status.ok()) << name;
    EXPECT_NE(status.message().find("a link of another user"), std::string::npos) << status.message();
    EXPECT_TRUE(std::filesystem::is_symlink(Path(name))) << name;
    EXPECT_EQ(files.Stamp(Path(name)), std::nullopt) << name;
  }
  EXPECT_EQ(Read("private"), "secret\n");
  // A stamp taken through this user's link is the stamp of the file the link names.
  ASSERT_NE(files.Stamp(Path("own")), std::nullopt);
  EXPECT_EQ(files.Stamp(Path("own")), files.Stamp(Path("private")));

  EXPECT_EQ(files.ReadFile(Path("own")), "secret\n");
  EXPECT_TRUE(files.UpdateFile(Path("own"), AddLine("more")).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(Path("own")));
  EXPECT_EQ(Read("private"), "secret\nmore\n");
}

// A stamp is that of the regular file a path ends at, through links of
// this user; anything else has none.
TEST_F(LinuxFilesTest, AStampIsThatOfTheFileALinkNames) {
  LinuxFiles files;
  Write("file", "text");
  std::filesystem::create_directory(Path("folder"));
  ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(symlink(Path("link").c_str(), Path("link_to_link").c_str()), 0);
  ASSERT_EQ(symlink(Path("folder").c_str(), Path("folder_link").c_str()), 0);
  ASSERT_EQ(symlink(Path("none").c_str(), Path("dangling").c_str()), 0);
  const std::optional<FileStamp> stamp = files.Stamp(Path("file"));
  ASSERT_NE(stamp, std::nullopt);
  // "text" is 4 bytes.
  EXPECT_EQ(stamp->size, 4u);
  EXPECT_EQ(files.Stamp(Path("link")), stamp);
  EXPECT_EQ(files.Stamp(Path("link_to_link")), stamp);
  // A folder, a link to a folder, a link to nothing and a missing path all have no stamp.
  for (const char* name : {"folder", "folder_link", "dangling", "none"}) {
    EXPECT_EQ(files.Stamp(Path(name)), std::nullopt) << name;
  }
}

TEST_F(LinuxFilesTest, KindJudgesALinkByItselfAndRemoveTakesOnlyTheLink) {
  LinuxFiles files;
  Write("file", "text");
  std::filesystem::create_directory(Path("folder"));
  ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
  struct {
    const char* name;
    EntryKind kind;
  } const cases[] = {
      {"file", EntryKind::kFile}, {"folder", EntryKind::kFolder}, {"link", EntryKind::kLink}, {"none", EntryKind::kNone}};
  // Kind judges the path itself, so a link is kLink and not the kind of the file it names.
  for (const auto& c : cases) EXPECT_EQ(files.Kind(Path(c.name)), c.kind) << c.name;

  EXPECT_TRUE(files.RemoveFile(Path("link")).ok());
  EXPECT_EQ(files.Kind(Path("link")), EntryKind::kNone);
  EXPECT_EQ(Read("file"), "text") << "the file a link names stays";
  EXPECT_TRUE(files.RemoveFile(Path("file")).ok());
  // Removing a path that does not exist succeeds.
  EXPECT_TRUE(files.RemoveFile(Path("file")).ok()) << "nothing there is no failure";
  // A folder is not removed, and the failure names its path.
  const Status folder = files.RemoveFile(Path("folder"));
  EXPECT_FALSE(folder.ok());
  EXPECT_NE(folder.message().find(Path("folder")), std::string::npos) << folder.message();
}

}  // namespace
}  // namespace zq

namespace zq {
namespace {

TEST_F(LinuxFilesTest, ListFolderJudgesEachEntryByItself) {
  LinuxFiles files;
  Write("file", "12345");
  std::filesystem::create_directory(Path("folder"));
  // The text is 32 bytes, the size expected for "inside" when the folder is listed through
  // folder_link.
  Write("folder/inside", "not listed with the outer folder");
  ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(symlink(Path("folder").c_str(), Path("folder_link").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("locked"));
  // Mode 0 leaves the folder's own entry listable from its parent but its contents unreadable,
  // except to root.
  chmod(Path("locked").c_str(), 0);
  // Each case gives a name, a path, whether listing it succeeds, and the entries expected. A
  // missing folder, even below another missing one, lists as empty, and a file cannot be listed.
  ExpectListings(files, {
                            {"folder",
                             folder_.path(),
                             true,
                             {{"fifo", EntryKind::kOther, 0},
                              {"file", EntryKind::kFile, 5},
                              {"folder", EntryKind::kFolder, 0},
                              {"folder_link", EntryKind::kLink, 0},
                              {"link", EntryKind::kLink, 0},
                              {"locked", EntryKind::kFolder, 0}}},
                            {"through_a_link", Path("folder_link"), true, {{"inside", EntryKind::kFile, 32}}},
                            {"nothing_there", Path("none"), true, {}},
                            {"below_nothing", Path("none/deeper"), true, {}},
                            {"a_file", Path("file"), false, {}},
                            // Root reads every folder.
                            {"unreadable", Path("locked"), geteuid() == 0, {}},
                        });
  // Gives the locked folder its permissions back, so that it can be read and deleted again.
  chmod(Path("locked").c_str(), 0700);
}

}  // namespace
}  // namespace zq
