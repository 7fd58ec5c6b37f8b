// The Win32 API's spelling of the UTF-16 text of base/utf16.h: wchar_t is 16
// bits on Windows, so a std::u16string and a std::wstring hold the same
// units. Convert with base's Utf8ToWide and WideToUtf8; these only change
// the unit type.
#ifndef ZQ_PLATFORM_WIN_WIN_TEXT_H_
#define ZQ_PLATFORM_WIN_WIN_TEXT_H_

#include <string>
#include <string_view>

#include "base/utf16.h"

namespace zq {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

// `text` as a wide string for the Win32 API: WinWide(Utf8ToWide(path)).
inline std::wstring WinWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// A wide string of the Win32 API as UTF-8, as base's WideToUtf8 converts.
inline std::string WideToUtf8(std::wstring_view text) {
  return WideToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_WIN_TEXT_H_
