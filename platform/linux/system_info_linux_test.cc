#include "platform/linux/system_info_linux.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

namespace zq {
namespace {

TEST(LinuxSystemInfoTest, FilesWithoutTheNoteHaveNoVersion) {
  const char* base = getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/zq-sys-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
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
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zq
