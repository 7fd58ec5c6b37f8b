/*
 * Turns a kernel-style release string into major.minor.build text. Up to three dot-separated
 * decimal numbers are read from the start of the string, and missing ones become 0.
 * GetOsVersionText feeds in the platform's release and writes its output only when both steps
 * succeed.
 */
#include "env/os_version.h"

#include <algorithm>
#include <cstdint>

#include "base/decimal.h"
#include "base/utf16.h"

namespace zq {
namespace {

// Each number is written into 8 units, terminator included.
constexpr size_t kMaxDigits = 7;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::u16string> OsVersionFromRelease(std::string_view release) {
  uint32_t numbers[3] = {0, 0, 0};
  size_t at = 0;
  // Trace of "6.9-rc1": the first number is 6 with at = 1, then the '.' followed by '9' gives 9
  // with at = 3. release[3] is '-', so the loop breaks and the third number stays 0, giving
  // "6.9.0".
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // A release such as "6.9-rc1" stops early; the rest stay 0.
      const bool more = at + 1 < release.size() && release[at] == '.' && IsDigit(release[at + 1]);
      if (!more) break;
      ++at;
    }
    // find_first_not_of gives npos when the rest is all digits, and min clamps that to the end.
    const size_t end = std::min(release.find_first_not_of("0123456789", at), release.size());
    // An empty first number, as in "v6.1.0", passes this check and is left to ParsePlainDecimal,
    // which the tests show refusing it.
    if (end - at > kMaxDigits) return std::nullopt;
    const std::optional<int32_t> number = ParsePlainDecimal(release.substr(at, end - at));
    if (!number) return std::nullopt;
    numbers[i] = static_cast<uint32_t>(*number);
    at = end;
  }
  return Wide(std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
              std::to_string(numbers[2]));
}

bool GetOsVersionText(Platform& platform, std::u16string& text) {
  const std::optional<std::string> release = platform.system.OsRelease();
  if (!release) return false;
  std::optional<std::u16string> version = OsVersionFromRelease(*release);
  if (!version) return false;
  text = std::move(*version);
  return true;
}

}  // namespace zq
