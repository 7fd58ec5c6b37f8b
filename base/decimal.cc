/*
 * Both parsers share ReadDigits, which clamps while it adds, so no digit string can overflow.
 * ParseDecimalInt skips white space and a sign first, and clamps to the int32 range.
 * ParsePlainDecimal bounds the length first, then requires that the digits reach the end of the
 * text.
 */
#include "base/decimal.h"

#include <algorithm>
#include <limits>

namespace zq {
namespace {

constexpr size_t kMaxPlainDigits = 9;

// The value of the ASCII digits from text[at] on, up to the first other
// character, clamped to `limit`; `at` ends past the last digit.
template <typename Char>
int64_t ReadDigits(std::basic_string_view<Char> text, size_t& at, int64_t limit) {
  int64_t value = 0;
  for (; at < text.size() && text[at] >= Char('0') && text[at] <= Char('9'); ++at) {
    // Clamping at every step keeps value <= limit, so value * 10 + 9 stays far inside int64. With
    // limit 2147483648, "4294967295" stops growing at 2147483648.
    value = std::min(value * 10 + (text[at] - Char('0')), limit);
  }
  return value;
}

}  // namespace

int32_t ParseDecimalInt(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  // 2^31 rather than INT32_MAX, so "-2147483648" and "-99999999999" both give exactly INT32_MIN.
  // On the positive side, 2^31 is cut back to INT32_MAX below.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  const int64_t magnitude = ReadDigits(text, at, kLimit);
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

std::optional<int32_t> ParsePlainDecimal(std::string_view text) {
  if (text.empty() || text.size() > kMaxPlainDigits) return std::nullopt;
  size_t at = 0;
  const int64_t value = ReadDigits(text, at, std::numeric_limits<int32_t>::max());
  // ReadDigits stops at the first character that is not a digit, so "12abc" stops with at == 2 and
  // is refused.
  if (at != text.size()) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace zq
