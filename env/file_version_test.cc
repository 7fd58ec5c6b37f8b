/*
 * Tests the splitting and joining of version numbers, and both readers, over a MemoryPlatform
 * whose system.versions map stands for files that carry versions.
 */
#include "env/file_version.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

TEST(FileVersionTest, FormatsFourSixteenBitNumbers) {
  EXPECT_EQ(FormatVersionNumbers({0x00010000, 0x00000007}, u'.'), u"1.0.0.7");
  EXPECT_EQ(FormatVersionNumbers({0x00020003, 0x00040005}, u','), u"2,3,4,5");
  // The high part of 0xFFFF8000 would print as negative if it were read as a signed 16-bit value,
  // so expecting 32768 checks the unsigned split.
  EXPECT_EQ(FormatVersionNumbers({0xFFFF8000, 0x0000FFFF}, u'.'), u"65535.32768.0.65535")
      << "unsigned, never negative";
  // The separator may be any UTF-16 unit, not only an ASCII one.
  EXPECT_EQ(FormatVersionNumbers({0, 0}, u'\u00B7'), u"0\u00B70\u00B70\u00B70");
}

TEST(FileVersionTest, ReadsTheFileAtThePath) {
  MemoryPlatform memory;
  // The key is UTF-8 bytes, and the lookup on the later line passes a UTF-16 path that must
  // convert to exactly these bytes.
  memory.system.versions["/opt/h\xC3\xA9/zq_ext_chrome"] = {0x00010000, 0x00000007};
  std::u16string text = u"before";
  // A path absent from the map reads as no version.
  EXPECT_FALSE(GetFileVersionText(memory.platform, u"/opt/zq_ext_chrome", text));
  EXPECT_FALSE(GetFileVersionText(memory.platform, u"", text));
  // Neither failure, a missing file nor an empty path, touched the output.
  EXPECT_EQ(text, u"before");
  EXPECT_TRUE(GetFileVersionText(memory.platform, u"/opt/h\u00E9/zq_ext_chrome", text));
  EXPECT_EQ(text, u"1.0.0.7");

  EXPECT_EQ(FormatFileVersion(memory.platform, u"/opt/h\u00E9/zq_ext_chrome", u'.').text, u"1.0.0.7");
  EXPECT_EQ(FormatFileVersion(memory.platform, u"/opt/zq_ext_chrome", u'.').text, u"");
}

TEST(FileVersionTest, AnEmptyPathGivesItsError) {
  MemoryPlatform memory;
  memory.system.versions["/opt/zq_ext_chrome"] = {0x00010000, 0x00000007};
  struct {
    const char* name;
    std::u16string path;
    std::u16string text;
    uint32_t error;
  } const cases[] = {
      {"a version", u"/opt/zq_ext_chrome", u"1.0.0.7", 0},
      {"no file", u"/missing", u"", 0},
      {"an empty path", u"", u"", kErrorEmptyModulePath},
  };
  // Text and error are checked together, because a missing file and an empty path both give empty
  // text and differ only in the error.
  for (const auto& c : cases) {
    const FormattedVersion version = FormatFileVersion(memory.platform, c.path, u'.');
    EXPECT_EQ(version.text, c.text) << c.name;
    EXPECT_EQ(version.error, c.error) << c.name;
  }
}

}  // namespace
}  // namespace zq
