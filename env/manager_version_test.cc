#include "env/manager_version.h"

#include <gtest/gtest.h>

#include "base/utf16.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

constexpr char kHklm[] = "/etc/quorrel/registry/HKLM.ini";
constexpr char kSection[] = "[SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd]\n";

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

TEST(ManagerVersionTest, ValuesUpTo255UnitsAreReturnedWhole) {
  struct {
    const char* name;
    std::string hklm;  // empty: no file
    bool found;
  } const cases[] = {
      {"a version", std::string(kSection) + "Version=7.2.1.1502\n", true},
      {"key names in other case", "[software\\quorrel network\\quorreloem\\QUORREL_BACKWND]\nversion=7.2\n", true},
      {"255 characters", std::string(kSection) + "Version=" + std::string(255, 'v') + "\n", true},
      {"255 units in 510 bytes", std::string(kSection) + "Version=" + Repeat("\xC3\xA9", 255) + "\n", true},
      {"255 units with surrogate pairs",
       std::string(kSection) + "Version=x" + Repeat("\xF0\x9F\x98\x80", 127) + "\n", true},
      {"256 characters", std::string(kSection) + "Version=" + std::string(256, 'v') + "\n", false},
      {"256 units with surrogate pairs", std::string(kSection) + "Version=" + Repeat("\xF0\x9F\x98\x80", 128) + "\n",
       false},
      {"empty value", std::string(kSection) + "Version=\n", false},
      {"no value", std::string(kSection) + "Other=1\n", false},
      {"no key", "[SOFTWARE\\Quorrel Network\\QuorrelOem]\nVersion=1\n", false},
      {"no hive file", "", false},
  };
  for (const auto& c : cases) {
    MemoryPlatform memory;
    if (!c.hklm.empty()) memory.files.contents()[kHklm] = c.hklm;
    std::u16string version = u"before";
    EXPECT_EQ(GetManagerVersion(memory.platform, version), c.found) << c.name;
    if (c.found) {
      const std::string value = c.hklm.substr(c.hklm.find('=') + 1);
      EXPECT_EQ(version, Utf8ToWide(value.substr(0, value.size() - 1))) << c.name;
    } else {
      EXPECT_EQ(version, u"before") << c.name;
    }
  }
}

}  // namespace
}  // namespace zq
