/*
 * Tests Utf16Output through a std::ostream, flushing after each piece so each piece reaches the
 * buffer as its own write, and collects what the writer callback receives.
 */
#include "setup/win/console_output.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zq {
namespace {

// What reaches the console, however the bytes were split into writes.
TEST(Utf16OutputTest, WholeCharactersReachTheConsoleHoweverTheBytesAreSplit) {
  struct {
    const char* name;
    std::vector<std::string> writes;
    std::wstring shown;
  } const cases[] = {
      {"ASCII", {"install: ", "done\n"}, L"install: done\n"},
      {"a path with an accent", {"C:\\Users\\Ren\xC3\xA9\\"}, L"C:\\Users\\Ren\u00e9\\"},
      {"two bytes cut", {"Ren\xC3", "\xA9"}, L"Ren\u00e9"},
      {"three bytes cut twice", {"\xE2", "\x82", "\xAC"}, L"\u20ac"},
      {"four bytes, beyond 16 bits", {"\xF0\x9F", "\x98\x80!"}, L"\U0001F600!"},
      {"bytes that are no UTF-8", {"a\xFF", "b"}, L"a\uFFFDb"},
      {"a cut character at the end", {"x\xE2\x82"}, L"x\uFFFD"},
  };
  for (const auto& c : cases) {
    std::wstring shown;
    {
      // The buffer's scope ends before the check, so its destructor drains any cut tail, which the
      // last case expects as U+FFFD.
      Utf16Output buffer([&](std::wstring_view text) { shown += text; });
      std::ostream stream(&buffer);
      // The flush after each write runs Drain while a character is still cut, which is what the
      // split cases test.
      for (const std::string& write : c.writes) stream << write << std::flush;
    }
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

// Nothing is written before a character is whole, and a flush writes what is.
TEST(Utf16OutputTest, AFlushWritesOnlyWholeCharacters) {
  std::vector<std::wstring> writes;
  Utf16Output buffer([&](std::wstring_view text) { writes.emplace_back(text); });
  std::ostream stream(&buffer);
  stream << "\xC3" << std::flush;
  // A lone lead byte may give no call or an empty one, so both are accepted.
  EXPECT_TRUE(writes.empty() || writes.back().empty());
  stream << "\xA9" << std::flush;
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back(), L"\u00e9");
}

}  // namespace
}  // namespace zq
