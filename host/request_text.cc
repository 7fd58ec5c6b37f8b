#include "host/request_text.h"

#include "base/utf16.h"
#include "peerid/hex_codec.h"

namespace zq {
namespace {

constexpr size_t kEscapeLength = 6;  // \uXXXX

// The code unit of the \u escape at text[at], or -1 when there is none.
long EscapedUnit(std::string_view text, size_t at) {
  if (at + kEscapeLength > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (size_t k = at + 2; k < at + kEscapeLength; ++k) {
    const int digit = HexDigitValue(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Walks the JSON text as the parser does (strings, and comments in which a
// quotation mark starts nothing) and rewrites lone surrogate escapes in
// place; the replacement has the same length. True when one was replaced.
bool ReplaceLoneSurrogateEscapes(std::string& text) {
  bool replaced = false;
  enum class State { kOutside, kString, kLineComment, kBlockComment } state = State::kOutside;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    switch (state) {
      case State::kOutside:
        if (c == '"') state = State::kString;
        if (c == '/' && next == '/') state = State::kLineComment, ++at;
        if (c == '/' && next == '*') state = State::kBlockComment, ++at;
        break;
      case State::kLineComment:
        if (c == '\n' || c == '\r') state = State::kOutside;
        break;
      case State::kBlockComment:
        if (c == '*' && next == '/') state = State::kOutside, ++at;
        break;
      case State::kString: {
        if (c == '"') {
          state = State::kOutside;
          break;
        }
        if (c != '\\') break;
        const long unit = EscapedUnit(text, at);
        if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedUnit(text, at + kEscapeLength))) {
          at += 2 * kEscapeLength - 1;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
          text.replace(at, kEscapeLength, "\\uFFFD");
          at += kEscapeLength - 1;
          replaced = true;
        } else {
          ++at;  // the escaped character: never the start of another escape
        }
        break;
      }
    }
  }
  return replaced;
}

}  // namespace

std::optional<std::string> RepairedRequestText(std::string_view payload) {
  const bool well_formed = IsWellFormedUtf8(payload);
  if (well_formed && payload.find("\\u") == std::string_view::npos) return std::nullopt;
  std::string text = well_formed ? std::string(payload) : ToWellFormedUtf8(payload);
  if (!ReplaceLoneSurrogateEscapes(text) && well_formed) return std::nullopt;
  return text;
}

}  // namespace zq
