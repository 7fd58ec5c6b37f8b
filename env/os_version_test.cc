/*
 * Tests release parsing over a table of realistic and malformed releases. It also checks that
 * GetOsVersionText leaves its output alone when the platform has no release.
 */
#include "env/os_version.h"

#include <gtest/gtest.h>

#include "base/utf16.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

TEST(OsVersionTest, FirstThreeNumbersOfTheKernelRelease) {
  struct {
    const char* release;
    const char* version;  // nullptr: refused
  } const cases[] = {
      {"6.1.0-18-amd64", "6.1.0"},
      {"5.15.153.1-microsoft-standard-WSL2", "5.15.153"},
      {"6.8.12", "6.8.12"},
      {"6.9-rc1", "6.9.0"},
      {"6.9.", "6.9.0"},
      {"6", "6.0.0"},
      {"06.01.0009", "6.1.9"},
      {"4.19.1234567", "4.19.1234567"},
      {"4.19.12345678", nullptr},
      {"", nullptr},
      {"v6.1.0", nullptr},
      {"-6.1.0", nullptr},
  };
  // Leading zeros drop ("06.01.0009" gives "6.1.9"), and seven digits pass while eight are
  // refused. A leading letter or sign is refused because the first number must start at index 0.
  for (const auto& c : cases) {
    const std::optional<std::u16string> version = OsVersionFromRelease(c.release);
    if (c.version) {
      EXPECT_EQ(version, Wide(c.version)) << c.release;
    } else {
      EXPECT_EQ(version, std::nullopt) << c.release;
    }
  }
}

TEST(OsVersionTest, AnUnreadableReleaseLeavesTheTextAlone) {
  MemoryPlatform memory;
  std::u16string text = u"before";
  // A nullopt os_release means the release cannot be learned.
  memory.system.os_release = std::nullopt;
  EXPECT_FALSE(GetOsVersionText(memory.platform, text));
  EXPECT_EQ(text, u"before");
  memory.system.os_release = "6.12.3-arch1";
  // The "-arch1" suffix ends the third number.
  EXPECT_TRUE(GetOsVersionText(memory.platform, text));
  EXPECT_EQ(text, u"6.12.3");
}

}  // namespace
}  // namespace zq
