#include "platform/linux/folder_maker_linux.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/linux/test_folder.h"

namespace zq {
namespace {

TEST(LinuxFolderMakerTest, OkOnlyWhenAFolderIsThereAfterwards) {
  const TestFolder test_folder("zq-mkdir");
  const std::string& folder = test_folder.path();
  std::ofstream(folder + "/file") << "x";

  LinuxFolderMaker maker;
  struct {
    const char* name;
    std::string path;
    std::string error;  // empty: ok
  } const cases[] = {
      {"new", folder + "/new", ""},
      {"made_before", folder + "/new", ""},
      {"file_in_the_way", folder + "/file", "mkdir " + folder + "/file: File exists"},
      {"no_parent", folder + "/none/new", "mkdir " + folder + "/none/new: No such file or directory"},
      {"no_path", "", "mkdir: no folder named"},
  };
  for (const auto& c : cases) {
    const Status status = maker.MakeFolder(c.path);
    EXPECT_EQ(status.ok(), c.error.empty()) << c.name;
    EXPECT_EQ(status.message(), c.error) << c.name;
    EXPECT_EQ(maker.IsFolder(c.path), c.error.empty()) << c.name;
  }
}

}  // namespace
}  // namespace zq
