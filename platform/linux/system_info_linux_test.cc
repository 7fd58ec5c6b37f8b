#include "platform/linux/system_info_linux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/linux/test_folder.h"

namespace zq {
namespace {

TEST(LinuxSystemInfoTest, FilesWithoutTheNoteHaveNoVersion) {
  const TestFolder test_folder("zq-sys");
  const std::string& folder = test_folder.path();
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);

  LinuxSystemInfo system;
  const std::string cases[] = {
      "/proc/self/exe",  // this test program, built without the note
      folder + "/fifo",  // nobody writes: opening must not wait for a writer
      folder,
      folder + "/missing",
      "",
  };
  for (const std::string& path : cases) EXPECT_EQ(system.ReadFileVersion(path).has_value(), false) << path;
}

}  // namespace
}  // namespace zq
