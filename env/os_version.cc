#include "env/os_version.h"

#include <cstdint>

#include "base/utf16.h"

namespace zq {
namespace {

// Each number is written into 8 units, terminator included.
constexpr size_t kMaxDigits = 7;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::u16string> OsVersionFromKernelRelease(std::string_view release) {
  uint32_t numbers[3] = {0, 0, 0};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // A release such as "6.9-rc1" stops early; the rest stay 0.
      const bool more = at + 1 < release.size() && release[at] == '.' && IsDigit(release[at + 1]);
      if (!more) break;
      ++at;
    }
    size_t digits = 0;
    for (; at < release.size() && IsDigit(release[at]); ++at, ++digits) {
      if (digits == kMaxDigits) return std::nullopt;
      numbers[i] = numbers[i] * 10 + static_cast<uint32_t>(release[at] - '0');
    }
    if (digits == 0) return std::nullopt;
  }
  return Wide(std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
              std::to_string(numbers[2]));
}

bool GetOsVersionText(Platform& platform, std::u16string& text) {
  const std::optional<std::string> release = platform.system.KernelRelease();
  if (!release) return false;
  std::optional<std::u16string> version = OsVersionFromKernelRelease(*release);
  if (!version) return false;
  text = std::move(*version);
  return true;
}

}  // namespace zq
