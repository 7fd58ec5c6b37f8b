/*
 * Tests CreateReportFile in a fresh folder under /tmp. Each case first occupies the names of the
 * early attempts with a file, a folder or a dangling link in turn. It then checks which name is
 * made, the new file's mode and content, and that nothing already there was changed or followed. A
 * second test checks the failures when the name cannot fit or there is no folder.
 */
#include "bug_handler/linux/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bug_handler/report_name.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "zq_ext_chrome";
constexpr CivilTime kTime = {2026, 12, 13, 3, 17, 0};
constexpr uint64_t kPid = 4242;

// The name of attempt `n` (0: the plain name).
std::string NameOf(unsigned n) {
  FixedTextBuffer<256> name;
  // EXPECT rather than ASSERT, since this helper returns a value; a failure still marks the test.
  EXPECT_TRUE(FormatReportName(name, kPrefix, kTime, kPid, n));
  return name.c_str();
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder of its own under /tmp, open as fd(), removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/zq_report_file_XXXXXX";
    // If mkdtemp fails, path_ stays empty, open fails and fd() is -1, which the first test asserts
    // against.
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~ScratchFolder() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) fs::remove_all(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  int fd_ = -1;
};

// What takes the name of attempt `n`: a file, a folder or a dangling link,
// in turn.
enum class Taker { kFile, kFolder, kLink };
// Attempt 0 is a file, 1 a folder, 2 a link and 3 a file again, so every case with three or more
// taken names covers all three kinds.
Taker TakerOf(unsigned n) { return static_cast<Taker>(n % 3); }
std::string LinkTarget(unsigned n) { return "target-" + std::to_string(n); }

void Take(const ScratchFolder& folder, unsigned n) {
  const std::string path = folder.Path(NameOf(n));
  switch (TakerOf(n)) {
    case Taker::kFile:
      std::ofstream(path) << "an earlier report";
      break;
    case Taker::kFolder:
      fs::create_directory(path);
      break;
    case Taker::kLink:
      // The target is never created, so the link dangles; following it would make the target
      // exist, which is checked below.
      fs::create_symlink(folder.Path(LinkTarget(n)), path);
      break;
  }
}

TEST(ReportFileTest, TakesTheFirstFreeName) {
  struct {
    const char* name;
    unsigned taken;  // the names of attempts 0 up to this one exclusive are taken
    int expected;    // the attempt whose name is made; -1 for none
  } const cases[] = {
      {"free", 0, 0},
      {"plain_name_taken", 1, 1},
      {"three_taken", 3, 3},
      {"all_but_the_last_taken", kMaxReportNameNumber, kMaxReportNameNumber},
      {"every_name_taken", kMaxReportNameNumber + 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    ASSERT_GE(folder.fd(), 0);
    for (unsigned n = 0; n < c.taken; ++n) Take(folder, n);

    FixedTextBuffer<256> name;
    const int fd = CreateReportFile(folder.fd(), kPrefix, kTime, kPid, name);
    if (c.expected < 0) {
      EXPECT_EQ(fd, -1);
      // No name beyond the last attempt was made.
      EXPECT_FALSE(fs::exists(folder.Path(NameOf(kMaxReportNameNumber + 1))));
    } else {
      ASSERT_GE(fd, 0);
      EXPECT_EQ(name.c_str(), NameOf(static_cast<unsigned>(c.expected)));
      ASSERT_EQ(write(fd, "new", 3), 3);
      close(fd);
      struct stat info;
      ASSERT_EQ(lstat(folder.Path(name.c_str()).c_str(), &info), 0);
      EXPECT_TRUE(S_ISREG(info.st_mode));
      // Masks to the permission bits: the file must be 0600.
      EXPECT_EQ(info.st_mode & 07777, 0600u);
      EXPECT_EQ(Read(folder.Path(name.c_str())), "new");
    }
    // What took a name is as it was, and no link was followed.
    for (unsigned n = 0; n < c.taken; ++n) {
      const std::string path = folder.Path(NameOf(n));
      switch (TakerOf(n)) {
        case Taker::kFile:
          EXPECT_EQ(Read(path), "an earlier report") << path;
          break;
        case Taker::kFolder:
          EXPECT_TRUE(fs::is_directory(fs::symlink_status(path))) << path;
          break;
        case Taker::kLink:
          // The target still not existing shows that the link was not followed.
          EXPECT_FALSE(fs::exists(folder.Path(LinkTarget(n)))) << path;
          break;
      }
    }
  }
}

TEST(ReportFileTest, FailsWhenTheNameCannotBeMade) {
  ScratchFolder folder;
  // Twenty bytes cannot hold the report name, so the call fails before any file is made.
  FixedTextBuffer<20> small;
  EXPECT_EQ(CreateReportFile(folder.fd(), kPrefix, kTime, kPid, small), -1) << "the name does not fit";
  FixedTextBuffer<256> name;
  // openat with a -1 descriptor and a relative name fails with EBADF rather than EEXIST, so no
  // further name is tried.
  EXPECT_EQ(CreateReportFile(-1, kPrefix, kTime, kPid, name), -1) << "no folder";
  // Neither failure left anything in the folder.
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace zq
