/*
 * Table test of GetManagerVersion against an in-memory registry, where each case sets at most one
 * HKLM value. It then checks either that the text comes back whole or that the output keeps
 * "before".
 */
#include "env/manager_version.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/utf16.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

constexpr char kKey[] = "SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd";

// Builds long values out of multi-byte UTF-8 characters for the length cases.
std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

TEST(ManagerVersionTest, ValuesUpTo255UnitsAreReturnedWhole) {
  struct {
    const char* name;
    std::string key;
    std::string value_name;
    std::optional<std::string> value;  // nullopt: none in HKLM
    bool found;
  } const cases[] = {
      {"a version", kKey, "Version", "7.2.1.1502", true},
      {"key names in other case", "software\\quorrel network\\quorreloem\\QUORREL_BACKWND", "version", "7.2", true},
      {"255 characters", kKey, "Version", std::string(255, 'v'), true},
      {"255 units in 510 bytes", kKey, "Version", Repeat("\xC3\xA9", 255), true},
      {"255 units with surrogate pairs", kKey, "Version", "x" + Repeat("\xF0\x9F\x98\x80", 127), true},
      {"256 characters", kKey, "Version", std::string(256, 'v'), false},
      {"256 units with surrogate pairs", kKey, "Version", Repeat("\xF0\x9F\x98\x80", 128), false},
      {"empty value", kKey, "Version", "", false},
      {"no value", kKey, "Other", "1", false},
      {"no key", "SOFTWARE\\Quorrel Network\\QuorrelOem", "Version", "1", false},
      {"only in another hive", kKey, "Version", std::nullopt, false},
  };
  // Lengths traced: 255 two-byte characters give 255 units and are accepted, and "x" plus 127
  // four-byte characters give 1 + 127 × 2 = 255 units, also accepted. 128 four-byte characters
  // give 256 units and are refused, as are 256 ASCII characters.
  for (const auto& c : cases) {
    // A fresh platform for each case, so no value carries over from an earlier case.
    MemoryPlatform memory;
    if (c.value) memory.registry.Set(RegistryHive::kLocalMachine, c.key, c.value_name, *c.value);
    // Every case also has this kClassesRoot value, and the "only in another hive" case shows it is
    // never read.
    memory.registry.Set(RegistryHive::kClassesRoot, kKey, "Version", "in the wrong hive");
    std::u16string version = u"before";
    EXPECT_EQ(GetManagerVersion(memory.platform, version), c.found) << c.name;
    // On success the output equals the whole value converted to UTF-16, so nothing is trimmed or
    // cut.
    EXPECT_EQ(version, c.found ? Utf8ToWide(*c.value) : u"before") << c.name;
  }
}

}  // namespace
}  // namespace zq
