/*
 * Tests IniFile and the accessors on an in-memory platform with a "/bho" folder. Covered are
 * default write-back and its key order, cutting at NUL and at 4095 UTF-16 units, snapshot reads
 * and writes, defaults that never overwrite a newer stored value, and writes that fail when the
 * folder is missing.
 */
#include "policy/ini_access.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

class IniAccessTest : public testing::Test {
 protected:
  IniAccessTest() { memory_.files.AddFolder("/bho"); }
  std::string& content() { return memory_.files.contents()["/bho/a.ini"]; }
  // A plain file is read again on every Read, so changes made through content() show at once.
  IniFile File() { return IniFile(memory_.platform, u"/bho/a.ini"); }
  MemoryPlatform memory_;
};

TEST_F(IniAccessTest, ReadsWriteTheirDefaultsBack) {
  IniFile file = File();
  EXPECT_EQ(ReadIniString(file, u"Monitor", u"Text", u"dflt"), u"dflt");
  EXPECT_EQ(ReadIniString(file, u"Monitor", u"NoDefault", u""), u"");
  EXPECT_EQ(ReadIniUInt(file, u"Monitor", u"Number", 1), 1u);
  // The defaults appear in the order they were read, and NoDefault is absent because its default
  // is empty.
  EXPECT_EQ(content(), "[Monitor]\nText=dflt\nNumber=1\n");
  content() = "[Monitor]\nText=\"\"\nNumber=abc\nNegative=-1\n";
  EXPECT_EQ(ReadIniString(file, u"Monitor", u"Text", u"dflt"), u"dflt") << "empty counts as missing";
  // "abc" is present and so is left alone, even though it parses to 0.
  EXPECT_EQ(ReadIniUInt(file, u"Monitor", u"Number", 1), 0u) << "present, so not replaced";
  EXPECT_EQ(ReadIniUInt(file, u"Monitor", u"Negative", 1), 4294967295u);
  EXPECT_EQ(content(), "[Monitor]\nText=dflt\nNumber=abc\nNegative=-1\n");
}

TEST_F(IniAccessTest, LongValuesAreCutAndNulEndsAValue) {
  const std::string value(5000, 'v');
  content() = "[s]\nlong=" + value + "\nnul=ab" + std::string(1, '\0') + "cd\nwide=" + std::string(4095, 'x') +
              "\xC3\xA9\n";
  IniFile file = File();
  EXPECT_EQ(file.Read(u"s", u"long"), std::u16string(4095, u'v'));
  EXPECT_EQ(file.Read(u"s", u"nul"), u"ab");
  EXPECT_EQ(file.Read(u"s", u"wide"), std::u16string(4095, u'x')) << "counted in UTF-16 units";
}

TEST_F(IniAccessTest, SnapshotReadsOnceAndWritesThrough) {
  content() = "[s]\nk=1\n";
  IniFile snapshot = IniFile::Snapshot(memory_.platform, "/bho/a.ini");
  content() = "[s]\nk=2\n";
  EXPECT_EQ(snapshot.Read(u"s", u"k"), u"1");
  // The snapshot has no "count", so the default is written into the file as it is now, next to
  // k=2.
  EXPECT_EQ(ReadIniUInt(snapshot, u"s", u"count", 0), 0u);
  EXPECT_EQ(content(), "[s]\nk=2\ncount=0\n");
  // The write is applied to the snapshot too, so it reads "0" while k still reads "1".
  EXPECT_EQ(snapshot.Read(u"s", u"count"), u"0");
}

TEST_F(IniAccessTest, DefaultsNeverOverwriteAValueStoredSinceTheRead) {
  // The snapshot sees an empty file, so both reads below fall back to their defaults.
  IniFile snapshot = IniFile::Snapshot(memory_.platform, "/bho/a.ini");  // sees no keys
  content() = "[Monitor]\nText=set by another host\nNumber=5\n";
  EXPECT_EQ(ReadIniString(snapshot, u"Monitor", u"Text", u"dflt"), u"dflt");
  EXPECT_EQ(ReadIniUInt(snapshot, u"Monitor", u"Number", 1), 1u);
  // WriteIf looked at the file, found non-empty values, and wrote nothing.
  EXPECT_EQ(content(), "[Monitor]\nText=set by another host\nNumber=5\n");
}

TEST_F(IniAccessTest, WritesFailWithoutTheFolder) {
  IniFile file(memory_.platform, u"/missing/a.ini");
  EXPECT_FALSE(WriteIniString(file, u"s", u"k", u"v"));
  // The default is returned even though writing it back failed.
  EXPECT_EQ(ReadIniString(file, u"s", u"k", u"dflt"), u"dflt");
  EXPECT_TRUE(memory_.files.contents().empty());
}

}  // namespace
}  // namespace zq
