#include "env/file_version.h"

#include <gtest/gtest.h>

#include "base/last_error.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

TEST(FileVersionTest, FormatsFourSixteenBitNumbers) {
  EXPECT_EQ(FormatVersionNumbers({0x00010000, 0x00000007}, u'.'), u"1.0.0.7");
  EXPECT_EQ(FormatVersionNumbers({0x00020003, 0x00040005}, u','), u"2,3,4,5");
  EXPECT_EQ(FormatVersionNumbers({0xFFFF8000, 0x0000FFFF}, u'.'), u"65535.32768.0.65535")
      << "unsigned, never negative";
  EXPECT_EQ(FormatVersionNumbers({0, 0}, u'\u00B7'), u"0\u00B70\u00B70\u00B70");
}

TEST(FileVersionTest, ReadsTheFileAtThePath) {
  MemoryPlatform memory;
  memory.system.versions["/opt/h\xC3\xA9/zq_ext_chrome"] = {0x00010000, 0x00000007};
  std::u16string text = u"before";
  EXPECT_FALSE(GetFileVersionText(memory.platform, u"/opt/zq_ext_chrome", text));
  EXPECT_FALSE(GetFileVersionText(memory.platform, u"", text));
  EXPECT_EQ(text, u"before");
  EXPECT_TRUE(GetFileVersionText(memory.platform, u"/opt/h\u00E9/zq_ext_chrome", text));
  EXPECT_EQ(text, u"1.0.0.7");

  EXPECT_EQ(FormatFileVersion(memory.platform, u"/opt/h\u00E9/zq_ext_chrome", u'.'), u"1.0.0.7");
  EXPECT_EQ(FormatFileVersion(memory.platform, u"/opt/zq_ext_chrome", u'.'), u"");
}

TEST(FileVersionTest, AnEmptyPathSetsTheLastError) {
  MemoryPlatform memory;
  SetLastErrorCode(0);
  EXPECT_EQ(FormatFileVersion(memory.platform, u"/missing", u'.'), u"");
  EXPECT_EQ(LastErrorCode(), 0u);
  EXPECT_EQ(FormatFileVersion(memory.platform, u"", u'.'), u"");
  EXPECT_EQ(LastErrorCode(), kErrorEmptyModulePath);
}

}  // namespace
}  // namespace zq
