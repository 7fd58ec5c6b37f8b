// Conversions between the UTF-8 paths and texts of the layers above and the
// UTF-16 wide strings of the Win32 API. wchar_t is 16 bits on Windows, so a
// std::u16string and a std::wstring hold the same units.
#ifndef ZQ_PLATFORM_WIN_WIN_TEXT_H_
#define ZQ_PLATFORM_WIN_WIN_TEXT_H_

#include <string>
#include <string_view>

#include "base/utf16.h"

namespace zq {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

inline std::wstring WideFromUtf8(std::string_view utf8) {
  const std::u16string wide = Utf8ToWide(utf8);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string Utf8FromWide(std::wstring_view wide) {
  return WideToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_WIN_TEXT_H_
