/*
 * Tests the black-list text rules on plain strings and the file operations on an in-memory
 * platform. The text tests cover how empty files, empty lines, CR LF and inner CRs split, the
 * round trip of entries ending in CR, and the byte limit. The fixture adds the /bho folder so that
 * writes to /bho/list can succeed, and content() reads or plants that file's bytes directly. The
 * file tests cover duplicates, unterminated last lines, repaired malformed UTF-8, rewriting with
 * LF line ends, and failures that leave the file untouched.
 */
#include "policy/black_list.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

using Lines = std::vector<std::string>;

TEST(BlackListTextTest, SplitsLinesAsWrittenOnEitherSystem) {
  struct {
    const char* name;
    std::string content;
    Lines lines;
  } const cases[] = {
      {"empty_file", "", {}},
      {"one_empty_line", "\n", {""}},
      {"last_line_unterminated", "a\nb", {"a", "b"}},
      {"empty_lines_kept", "a\n\nb\n", {"a", "", "b"}},
      {"crlf", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"inner_cr_kept", "a\rb\n", {"a\rb"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitListLines(c.content), c.lines) << c.name;
  EXPECT_EQ(JoinListLines({"a", "", "b"}), "a\n\nb\n");
  // "a\r" joins as "a\r\r\n", from which splitting drops one CR and gives "a\r" back.
  EXPECT_EQ(SplitListLines(JoinListLines({"a\r", "\r", "b"})), Lines({"a\r", "\r", "b"})) << "a CR of the entry's own";
}

TEST(BlackListTextTest, StorableEntries) {
  EXPECT_TRUE(IsStorableEntry(""));
  // 9998 bytes is the longest text allowed; 9999 reaches kMaxBlackListEntryBytes.
  EXPECT_TRUE(IsStorableEntry(std::string(9998, 'x')));
  EXPECT_FALSE(IsStorableEntry(std::string(9999, 'x')));
  // 4,999 two-byte characters are 9,998 bytes; one more is 10,000.
  EXPECT_TRUE(IsStorableEntry(std::string(4999 * 2, '\xC3')));
  // A CR or LF anywhere refuses the text, a single trailing CR included.
  for (const char* text : {"a\nb", "a\rb", "\n", "ab\r"}) EXPECT_FALSE(IsStorableEntry(text)) << text;
}

class BlackListFileTest : public testing::Test {
 protected:
  BlackListFileTest() { memory_.files.AddFolder("/bho"); }
  // operator[] inserts an empty entry, so merely calling content() makes the file exist.
  std::string& content() { return memory_.files.contents()[kPath]; }
  const std::string kPath = "/bho/list";
  MemoryPlatform memory_;
};

TEST_F(BlackListFileTest, AddAppendsDuplicatesAndRemoveDeletesThemAll) {
  Files& files = memory_.files;
  EXPECT_TRUE(AddListEntry(files, kPath, "x.com"));
  EXPECT_TRUE(AddListEntry(files, kPath, "y.com"));
  EXPECT_TRUE(AddListEntry(files, kPath, "x.com"));
  EXPECT_EQ(content(), "x.com\ny.com\nx.com\n");
  EXPECT_TRUE(RemoveListEntry(files, kPath, "x.com"));
  EXPECT_EQ(content(), "y.com\n");
  // Matching is byte for byte, so nothing is removed, yet the file is rewritten and true returned.
  EXPECT_TRUE(RemoveListEntry(files, kPath, "X.COM")) << "no match still rewrites";
  EXPECT_EQ(content(), "y.com\n");
}

TEST_F(BlackListFileTest, AddNeverJoinsTheLastLine) {
  struct {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    std::string after;
  } const cases[] = {
      {"no_file", std::nullopt, "c.example\n"},
      {"empty_file", "", "c.example\n"},
      {"terminated", "a.example\nb.example\n", "a.example\nb.example\nc.example\n"},
      {"unterminated", "a.example\nb.example", "a.example\nb.example\nc.example\n"},
      {"windows_line_ends", "a.example\r\n", "a.example\r\nc.example\n"},
      {"unterminated_after_cr", "a.example\r", "a.example\r\nc.example\n"},
  };
  for (const auto& c : cases) {
    // Erased first so that the no_file case starts without a file; content() is called only when
    // there is one to plant.
    memory_.files.contents().erase(kPath);
    if (c.before) content() = *c.before;
    EXPECT_TRUE(AddListEntry(memory_.files, kPath, "c.example")) << c.name;
    EXPECT_EQ(content(), c.after) << c.name;
    std::vector<std::string> entries;
    ASSERT_TRUE(ReadListEntries(memory_.files, kPath, entries)) << c.name;
    EXPECT_EQ(entries.back(), "c.example") << c.name;
  }
}

TEST_F(BlackListFileTest, MalformedLinesGoAsTheBrowserSawThem) {
  // The lone 0xFF of the first line repairs to U+FFFD (EF BF BD), making that line equal to the
  // removed text; "b" and the already well-formed third line stay.
  content() = "a\xFF\nb\n\xEF\xBF\xBD\n";
  EXPECT_TRUE(RemoveListEntry(memory_.files, kPath, "a\xEF\xBF\xBD"));
  EXPECT_EQ(content(), "b\n\xEF\xBF\xBD\n");
}

TEST_F(BlackListFileTest, RemoveRewritesInOurLineEnds) {
  // Split gives "a", "", "b", "", "c"; removing the empty entry drops both empty lines, and the
  // rewrite uses LF alone and ends "c".
  content() = "a\r\n\r\nb\n\nc";
  EXPECT_TRUE(RemoveListEntry(memory_.files, kPath, ""));
  EXPECT_EQ(content(), "a\nb\nc\n");
}

TEST_F(BlackListFileTest, FailuresLeaveTheFileAlone) {
  Files& files = memory_.files;
  EXPECT_FALSE(RemoveListEntry(files, kPath, "a")) << "missing file";
  EXPECT_EQ(memory_.files.contents().count(kPath), 0u) << "remove creates nothing";
  std::vector<std::string> entries;
  EXPECT_FALSE(ReadListEntries(files, kPath, entries));

  content() = "keep\n";
  // One text too long and one with an LF; both are refused before the file is touched.
  for (const std::string& text : {std::string(9999, 'x'), std::string("a\nb")}) {
    EXPECT_FALSE(AddListEntry(files, kPath, text));
    EXPECT_FALSE(RemoveListEntry(files, kPath, text));
  }
  // The folder was never added, so the write fails and AddListEntry reports false.
  EXPECT_FALSE(AddListEntry(files, "/nowhere/list", "a")) << "missing folder";
  EXPECT_EQ(content(), "keep\n");
}

}  // namespace
}  // namespace zq
