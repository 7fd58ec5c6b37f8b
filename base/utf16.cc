#include "base/utf16.h"

#include <cstdint>
#include <cstring>

namespace zq {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one sequence at text[i] into `cp`; advances i past what was
// consumed. False for a malformed sequence, of which only its maximal
// subpart is consumed, so that each becomes one U+FFFD as the Unicode
// standard recommends.
bool DecodeOne(std::string_view text, size_t& i, char32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  cp = lead;
  if (lead < 0x80) return true;
  size_t continuations;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  cp = lead & (0x7F >> (continuations + 1));
  for (size_t n = 0; n < continuations; ++n) {
    if (i >= text.size()) return false;
    const unsigned char next = byte(i);
    if (n == 0 ? (next < low || next > high) : (next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3F);
    ++i;
  }
  return true;
}

char32_t DecodeOne(std::string_view text, size_t& i) {
  char32_t cp;
  return DecodeOne(text, i, cp) ? cp : kReplacement;
}

}  // namespace

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // A run of ASCII, by far the most common text, is widened as it is.
    const size_t ascii = i + AsciiPrefixLength(text.substr(i));
    if (ascii > i) {
      const size_t start = out.size();
      out.resize(start + (ascii - i));
      for (size_t k = 0; k < ascii - i; ++k) out[start + k] = static_cast<unsigned char>(text[i + k]);
      i = ascii;
      continue;
    }
    AppendUtf16(out, DecodeOne(text, i));
  }
  return out;
}

size_t AsciiPrefixLength(std::string_view text) {
  // Eight bytes at a time: requests and stored values are mostly ASCII.
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  size_t at = 0;
  for (uint64_t word; at + sizeof word <= text.size(); at += sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

bool IsWellFormedUtf8(std::string_view text) {
  char32_t cp;
  for (size_t i = AsciiPrefixLength(text); i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (!DecodeOne(text, i, cp)) {
      return false;
    }
  }
  return true;
}

std::string ToWellFormedUtf8(std::string_view text) {
  if (IsWellFormedUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  char32_t cp;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (DecodeOne(text, i, cp)) {
      out.append(text.substr(start, i - start));
    } else {
      AppendUtf8(out, kReplacement);
    }
  }
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  // ASCII, by far the most common text, narrowed as it is, into a string
  // of its exact size (short ones need no allocation).
  size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  std::string out(ascii, '\0');
  for (size_t k = 0; k < ascii; ++k) out[k] = static_cast<char>(text[k]);
  if (ascii == text.size()) return out;
  out.reserve(ascii + (text.size() - ascii) * 3);
  for (size_t i = ascii; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace zq
