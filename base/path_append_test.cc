/*
 * Checks PathAppend, which extends a folder path in place. The joined path has exactly one
 * separator, whatever separators the folder's end or the name's start bring. An empty folder, or a
 * result too long for kMaxPath units with its terminator, is refused and the path is left
 * untouched.
 */
#include "base/path_append.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

TEST(PathAppendTest, JoinsWithOneSeparator) {
  struct {
    const char* name;
    const char16_t* folder;
    const char16_t* appended;
    const char16_t* joined;
  } const cases[] = {
      {"plain", u"/a", u"b", u"/a/b"},
      {"folder_ends_in_separator", u"/a/", u"b", u"/a/b"},
      {"appended_starts_with_separator", u"/a", u"/b", u"/a/b"},
      {"root_folder", u"/", u"b", u"/b"},
      {"appended_holds_a_separator", u"/a", u"b/c", u"/a/b/c"},
  };
  for (const auto& c : cases) {
    std::u16string path = c.folder;
    EXPECT_TRUE(PathAppend(path, c.appended)) << c.name;
    EXPECT_EQ(path, c.joined) << c.name;
  }
}

TEST(PathAppendTest, RefusesEmptyFolderAndOverlongResult) {
  std::u16string empty;
  EXPECT_FALSE(PathAppend(empty, u"b"));
  EXPECT_EQ(empty, u"");

  // The result with its terminator must fit: 259 units do, 260 do not.
  struct {
    size_t folder_units;
    bool fits;
  } const cases[] = {{kMaxPath - 3, true}, {kMaxPath - 2, false}, {kMaxPath - 1, false}};
  for (const auto& c : cases) {
    // The folder is folder_units long and gains "/y". So kMaxPath - 3 grows to kMaxPath - 1 units,
    // which leaves just room for the terminator, while kMaxPath - 2 grows to kMaxPath and is
    // refused.
    std::u16string folder = u"/" + std::u16string(c.folder_units - 1, u'x');
    const std::u16string before = folder;
    EXPECT_EQ(PathAppend(folder, u"y"), c.fits) << c.folder_units;
    EXPECT_EQ(folder, c.fits ? before + u"/y" : before) << c.folder_units;
  }
}

}  // namespace
}  // namespace zq
