/*
 * Tests that ParentFromProcStat takes the parent ID from the field after the state, counting from
 * the last ')' in the line, and that it returns nullopt for a line of any other shape. The first
 * table lists lines with the parent each should give. The second lists lines that must give
 * nullopt.
 */
#include "platform/linux/proc_stat.h"

#include <gtest/gtest.h>

#include <string>

namespace zq {
namespace {

TEST(ProcStatTest, ReadsTheParentAfterTheLastParenthesis) {
  // One accepted line: `name` labels a failure, `stat` is the text as /proc/<pid>/stat could give
  // it, and `parent` is the ID expected.
  struct {
    const char* name;
    std::string stat;
    uint32_t parent;
  } const cases[] = {
      {"plain", "4321 (chrome) S 1200 4321 1200 0 -1 4194560 ...\n", 1200},
      {"spaces in the name", "77 (Web Content) R 76 77 0 0", 76},
      {"parentheses in the name", "88 (a) S 5 (b)) S 9 88 0", 9},
      {"a name that is only ')'", "89 ()) S 3 89", 3},
      {"no parent", "1 (systemd) S 0 1 1 0", 0},
      {"last field", "5 (x) Z 42", 42},
      {"largest ID", "5 (x) S 4294967295 1", 4294967295u},
  };
  // Each failure prints the case's name, so the failing row is named.
  for (const auto& c : cases) EXPECT_EQ(ParentFromProcStat(c.stat), c.parent) << c.name;
}

// Every line here must give nullopt: the parent is missing or negative, holds a letter or passes
// 32 bits, or the name or the state is missing.
TEST(ProcStatTest, RefusesOtherShapes) {
  struct {
    const char* name;
    std::string stat;
  } const refused[] = {
      {"empty", ""},
      {"no name", "5 S 42 1"},
      {"no closing parenthesis", "5 (x S 42 1"},
      {"closing before opening", "5 ) (x S 42 1"},
      {"no state", "5 (x) 42 1"},
      {"no parent", "5 (x) S "},
      {"negative parent", "5 (x) S -1 1"},
      {"letters in the parent", "5 (x) S 4a 1"},
      {"parent beyond 32 bits", "5 (x) S 4294967296 1"},
      {"cut after the state", "5 (x) S"},
  };
  // Comparing with nullopt also fails a case that gives a wrong number, not only one that throws.
  for (const auto& c : refused) EXPECT_EQ(ParentFromProcStat(c.stat), std::nullopt) << c.name;
}

}  // namespace
}  // namespace zq
