#include "base/path_append.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

TEST(PathAppendTest, JoinsWithOneSeparator) {
  struct {
    const char16_t* folder;
    const char16_t* name;
    const char16_t* joined;
  } const cases[] = {
      {u"/a", u"b", u"/a/b"},
      {u"/a/", u"b", u"/a/b"},
      {u"/a", u"/b", u"/a/b"},
      {u"/", u"b", u"/b"},
      {u"/a", u"b/c", u"/a/b/c"},
  };
  for (const auto& c : cases) {
    std::u16string path = c.folder;
    EXPECT_TRUE(PathAppend(path, c.name));
    EXPECT_EQ(path, c.joined);
  }
}

TEST(PathAppendTest, RefusesEmptyFolderAndOverlongResult) {
  std::u16string empty;
  EXPECT_FALSE(PathAppend(empty, u"b"));
  EXPECT_EQ(empty, u"");

  std::u16string folder = u"/" + std::u16string(kMaxPath - 4, u'x');  // 257 units
  EXPECT_TRUE(PathAppend(folder, u"y"));                              // 259 fit
  EXPECT_EQ(folder.size(), kMaxPath - 1);
  const std::u16string before = folder;
  EXPECT_FALSE(PathAppend(folder, u"z"));
  EXPECT_EQ(folder, before);
}

}  // namespace
}  // namespace zq
