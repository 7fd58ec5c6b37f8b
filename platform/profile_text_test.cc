/*
 * Checks ProfileText on fixed inputs: a file that exercises each reading rule, single-key rewrites
 * compared byte for byte and read back, refused names and values, and random or very long input
 * that must still parse.
 */
#include "platform/profile_text.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

TEST(ProfileTextTest, ReadsLikeTheProfileFunctions) {
  const ProfileText text(
      "\xEF\xBB\xBF"
      "top=ignored\r\n"
      "  [ Monitor ]  \r\n"
      "  ExtendNames =  .zip;.rar;  \r\n"
      "Quoted=\"  spaced  \"\n"
      "Single='x'\n"
      "Mismatched=\"x'\n"
      "Lone=\"\n"
      "Empty=\n"
      "NoEquals\n"
      "Twice=first\n"
      "twice=second\n"
      "Eq=a=b\n"
      "[other]\n"
      "k=other\n"
      "[MONITOR]\n"
      "Late=never seen\n");
  // Late is nullopt because "[MONITOR]" repeats the section and only the first is read. k is
  // nullopt under Monitor because it sits under [other], and top because it precedes any section.
  struct {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } const cases[] = {
      {"Monitor", "ExtendNames", ".zip;.rar;"},
      {"monitor", "extendnames", ".zip;.rar;"},
      {" Monitor", "ExtendNames ", ".zip;.rar;"},
      {"Monitor", "Quoted", "  spaced  "},
      {"Monitor", "Single", "x"},
      {"Monitor", "Mismatched", "\"x'"},
      {"Monitor", "Lone", "\""},
      {"Monitor", "Empty", ""},
      {"Monitor", "NoEquals", std::nullopt},
      {"Monitor", "Twice", "first"},
      {"Monitor", "Eq", "a=b"},
      {"Monitor", "k", std::nullopt},
      {"Monitor", "Late", std::nullopt},
      {"other", "k", "other"},
      {"", "top", std::nullopt},
      {"Missing", "k", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text.Find(c.section, c.key), c.value) << "[" << c.section << "] " << c.key;
  }
  // There are eight distinct keys: ExtendNames, Quoted, Single, Mismatched, Lone, Empty, Twice and
  // Eq. NoEquals is no key, twice repeats Twice, and Late is in the unread repeat.
  EXPECT_EQ(text.KeyNames("monitor").size(), 8u);
}

TEST(ProfileTextTest, WritesOneKeyAndKeepsTheRest) {
  // The replaced_in_place case shows CR LF lines rewritten with LF and the key name taken from the
  // call. The first_of_two_sections case shows the key set under the first header even though the
  // second already holds it.
  struct {
    const char* name;
    std::string content;
    std::string expected;
  } const cases[] = {
      {"new_file", "", "[Monitor]\nKey=v\n"},
      {"replaced_in_place", "[monitor]\r\nA=1\r\nkey = old\r\nB=2\r\n", "[monitor]\nA=1\nKey=v\nB=2\n"},
      {"appended_to_section", "[Monitor]\nA=1\n\n[Other]\nB=2\n", "[Monitor]\nA=1\nKey=v\n\n[Other]\nB=2\n"},
      {"section_appended", "[Other]\nB=2", "[Other]\nB=2\n[Monitor]\nKey=v\n"},
      {"first_of_two_sections", "[Monitor]\n[Monitor]\nKey=x\n", "[Monitor]\nKey=v\n[Monitor]\nKey=x\n"},
      {"first_of_two_keys", "[Monitor]\nKey=a\nKey=b\n", "[Monitor]\nKey=v\nKey=b\n"},
      {"byte_order_mark_kept", "\xEF\xBB\xBF[Monitor]\n", "\xEF\xBB\xBF[Monitor]\nKey=v\n"},
      {"cr_of_a_value_kept", "[Monitor]\nA=1\r\r\n", "[Monitor]\nA=1\r\r\nKey=v\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProfileText::WithValue(c.content, "Monitor", "Key", "v"), c.expected) << c.name;
    // Reading each result back checks that the rewrite yields exactly the written value.
    EXPECT_EQ(ProfileText(*ProfileText::WithValue(c.content, "Monitor", "Key", "v")).Find("Monitor", "Key"), "v")
        << c.name;
  }
  // The content "A=1\r\r\n" reads as "1\r" because only one CR is dropped, so the rewrite must
  // keep both.
  EXPECT_EQ(ProfileText(*ProfileText::WithValue("[Monitor]\nA=1\r\r\n", "Monitor", "Key", "v")).Find("Monitor", "A"),
            "1\r")
      << "a value that ends in CR reads the same after a rewrite";
}

TEST(ProfileTextTest, RefusesWhatWouldNotStayOneKey) {
  struct {
    const char* section;
    const char* key;
    const char* value;
  } const refused[] = {
      {"Monitor", "Key", "a\nInjected=1"}, {"Monitor", "Key", "a\r"}, {"Mon]itor", "Key", "v"},
      {"Monitor", "K=ey", "v"},            {"", "Key", "v"},          {"Monitor", " ", "v"},
      {"Mon\nitor", "Key", "v"},          {"Monitor", " [Key", "v"},
  };
  for (const auto& c : refused) {
    // A key of " " trims to empty and " [Key" trims to a name starting with a bracket, so both are
    // refused after trimming.
    EXPECT_EQ(ProfileText::WithValue("[Monitor]\n", c.section, c.key, c.value), std::nullopt)
        << c.section << "/" << c.key << "/" << c.value;
  }
}

TEST(ProfileTextTest, SurvivesGarbage) {
  std::string garbage;
  // A fixed seed makes the garbage the same on every run.
  unsigned state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245 + 12345;
    garbage.push_back(static_cast<char>(state >> 16));
  }
  // The leading line feed ends whatever line the garbage left open, so the header starts a line of
  // its own.
  garbage += "\n[Monitor]\nKey=found\n";
  EXPECT_EQ(ProfileText(garbage).Find("Monitor", "Key"), "found");
  EXPECT_TRUE(ProfileText::WithValue(garbage, "Monitor", "Key", "v").has_value());

  const std::string endless_line(5 * 1024 * 1024, 'x');
  EXPECT_EQ(ProfileText("[Monitor]\nKey=" + endless_line).Find("Monitor", "Key")->size(), endless_line.size());
  // With no closing bracket, the whole rest of the line becomes the section name, so the section
  // exists but holds no keys.
  EXPECT_TRUE(ProfileText("[" + endless_line).KeyNames(endless_line).empty());
}

}  // namespace
}  // namespace zq
