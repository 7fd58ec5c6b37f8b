// UTF-8 <-> UTF-16 conversion. Text the host counts in characters is UTF-16
// (std::u16string); the wire, files and paths are UTF-8 (std::string).
#ifndef ZQ_BASE_UTF16_H_
#define ZQ_BASE_UTF16_H_

#include <string>
#include <string_view>

namespace zq {

// Never fails: each maximal invalid or truncated part of a sequence becomes
// one U+FFFD.
std::u16string Utf8ToWide(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::u16string_view text);

// The length of the run of ASCII bytes `text` starts with.
size_t AsciiPrefixLength(std::string_view text);

// True when `text` is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no encoded surrogates, nothing above U+10FFFF.
bool IsWellFormedUtf8(std::string_view text);

// `text` with each maximal malformed part replaced by U+FFFD (as
// Utf8ToWide does); well-formed text comes back unchanged.
std::string ToWellFormedUtf8(std::string_view text);

// Convenience for ASCII literals in UTF-16 code.
inline std::u16string Wide(std::string_view ascii) { return Utf8ToWide(ascii); }

}  // namespace zq

#endif  // ZQ_BASE_UTF16_H_
