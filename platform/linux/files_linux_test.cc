#include "platform/linux/files_linux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/linux/test_folder.h"
#include "platform/linux/unique_fd.h"

namespace zq {
namespace {

// LinuxFiles over real files in a temporary folder of the test's own.
class LinuxFilesTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path(name); }

  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ostringstream content;
    content << std::ifstream(Path(name), std::ios::binary).rdbuf();
    return content.str();
  }

  const TestFolder folder_{"zq-files"};
};

std::optional<std::string> Declined(const std::optional<std::string>&) { return std::nullopt; }
std::optional<std::string> NewContent(const std::optional<std::string>&) { return "new\n"; }

TEST_F(LinuxFilesTest, AFailedWriteSaysWhyAndChangesNothing) {
  std::filesystem::create_directory(Path("sub"));
  Write("list", "kept\n");
  LinuxFiles files;
  struct {
    const char* name;
    std::function<Status()> write;
    std::string says;
  } const cases[] = {
      {"append_in_missing_folder", [&] { return files.AppendToFile(Path("none/list"), "a\n"); },
       "open folder " + Path("none") + ": No such file or directory"},
      {"update_in_missing_folder", [&] { return files.UpdateFile(Path("none/list"), NewContent); },
       "open folder " + Path("none") + ": No such file or directory"},
      {"append_to_a_folder", [&] { return files.AppendToFile(Path("sub"), "a\n"); },
       "open " + Path("sub") + ": Is a directory"},
      {"update_of_a_folder", [&] { return files.UpdateFile(Path("sub"), NewContent); },
       Path("sub") + ": not a regular file"},
      {"declined_update", [&] { return files.UpdateFile(Path("list"), Declined); }, Path("list") + ": declined"},
      {"no_path", [&] { return files.AppendToFile("", "a\n"); }, "no file named"},
  };
  for (const auto& c : cases) {
    const Status status = c.write();
    EXPECT_FALSE(status.ok()) << c.name;
    EXPECT_NE(status.message().find(c.says), std::string::npos) << c.name << ": " << status.message();
  }
  EXPECT_EQ(Read("list"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(Path("none")));
  EXPECT_TRUE(std::filesystem::is_directory(Path("sub")));
}

TEST_F(LinuxFilesTest, WritesReportSuccess) {
  LinuxFiles files;
  EXPECT_TRUE(files.AppendToFile(Path("list"), "a\n").ok());
  EXPECT_TRUE(files.AppendToFile(Path("list"), "b\n").ok());
  EXPECT_EQ(Read("list"), "a\nb\n");
  EXPECT_TRUE(files.UpdateFile(Path("list"), NewContent).ok());
  EXPECT_TRUE(files.UpdateFile(Path("list"), NewContent).ok()) << "already holds it";
  EXPECT_EQ(Read("list"), "new\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1) << "no temporary file left";
}

// Another process holds the folder's lock and never lets go: the write fails
// once the wait is over, and the next one, after the lock is free, succeeds.
TEST_F(LinuxFilesTest, ALockHeldForeverFailsTheWriteInsteadOfHanging) {
  Write("list", "kept\n");
  LinuxFiles files(std::chrono::milliseconds(20));
  {
    const UniqueFd holder(open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(flock(holder.get(), LOCK_EX), 0);
    for (const Status& status : {files.AppendToFile(Path("list"), "a\n"), files.UpdateFile(Path("list"), NewContent)}) {
      EXPECT_FALSE(status.ok());
      EXPECT_EQ(status.message().rfind("lock " + folder_.path() + ": still held", 0), 0u) << status.message();
    }
    EXPECT_EQ(Read("list"), "kept\n");
  }
  EXPECT_TRUE(files.AppendToFile(Path("list"), "b\n").ok());
  EXPECT_EQ(Read("list"), "kept\nb\n");
}

}  // namespace
}  // namespace zq
