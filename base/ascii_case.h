// Case changes of the ASCII letters only; every other character stays.
#ifndef ZQ_BASE_ASCII_CASE_H_
#define ZQ_BASE_ASCII_CASE_H_

#include <string>
#include <string_view>

namespace zq {

// Only units from U+0041 to U+005A change. Every other unit stays as it is, including non-ASCII
// letters and surrogates, so the length never changes.
inline std::u16string LowerAscii(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return result;
}

// UTF-8 lead and continuation bytes are all 0x80 or above, so they never fall in range and
// multibyte characters pass unchanged.
inline std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// Only 'a' to 'z' are raised; all other units, including non-ASCII letters, stay as they are.
inline std::u16string UpperAscii(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return result;
}

}  // namespace zq

#endif  // ZQ_BASE_ASCII_CASE_H_
