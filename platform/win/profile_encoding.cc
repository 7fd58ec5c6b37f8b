/*
 * Converts INI file bytes to UTF-8 text and back in the encoding the file already has. The
 * encoding is read from the byte-order mark, and no mark means the ANSI code page. Decoding strips
 * the mark, and encoding adds the mark its encoding needs. WinProfileCodec joins these with the
 * system ANSI code page: it takes a file's encoding from its own bytes when decoding, and from the
 * old bytes when encoding.
 */
#include "platform/win/profile_encoding.h"

#include <windows.h>

#include "platform/win/win_text.h"

namespace zq {
namespace {

constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

unsigned AnsiCodePage() { return GetACP(); }

ProfileEncoding DetectProfileEncoding(const std::optional<std::string>& bytes) {
  if (!bytes) return ProfileEncoding::kAnsi;
  if (StartsWith(*bytes, kUtf16Mark)) return ProfileEncoding::kUtf16;
  if (StartsWith(*bytes, kUtf8Mark)) return ProfileEncoding::kUtf8;
  return ProfileEncoding::kAnsi;
}

std::string DecodeProfile(std::string_view bytes, ProfileEncoding encoding, unsigned code_page) {
  switch (encoding) {
    case ProfileEncoding::kUtf8:
      // The mark is stripped only when present, so unmarked bytes decoded as kUtf8 come back
      // whole.
      return std::string(bytes.substr(StartsWith(bytes, kUtf8Mark) ? kUtf8Mark.size() : 0));
    case ProfileEncoding::kUtf16: {
      bytes.remove_prefix(StartsWith(bytes, kUtf16Mark) ? kUtf16Mark.size() : 0);
      // Units are built little-endian from byte pairs, so the bytes k and 00 give 0x006B. An odd
      // last byte is dropped by the halving.
      std::u16string units(bytes.size() / 2, u'\0');
      for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
      }
      return WideToUtf8(units);
    }
    case ProfileEncoding::kAnsi:
      break;
  }
  if (bytes.empty()) return "";
  // The first call only measures the wide length. A result of zero or less means the bytes could
  // not be converted, and empty text is returned.
  const int units = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (units <= 0) return "";
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), units);
  return WideToUtf8(wide);
}

std::optional<std::string> EncodeProfile(std::string_view text, ProfileEncoding encoding, unsigned code_page) {
  const std::u16string units = Utf8ToWide(text);
  // Utf8ToWide giving nothing for non-empty text is taken as a failed conversion.
  if (!text.empty() && units.empty()) return std::nullopt;
  switch (encoding) {
    case ProfileEncoding::kUtf8:
      return std::string(kUtf8Mark) + std::string(text);
    case ProfileEncoding::kUtf16: {
      std::string bytes(kUtf16Mark);
      for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
      }
      return bytes;
    }
    case ProfileEncoding::kAnsi:
      break;
  }
  if (units.empty()) return std::string();
  const std::wstring wide = WinWide(units);
  const int size = static_cast<int>(wide.size());
  // UTF-7 and UTF-8 code pages refuse the flags and the "used default" check.
  const bool utf = code_page == CP_UTF8 || code_page == CP_UTF7;
  BOOL used_default = FALSE;
  // WC_NO_BEST_FIT_CHARS stops a character from being swapped for a look-alike, so it must use the
  // default character and set used_default. For example, é in code page 1252 maps to E9 and
  // passes, while a CJK character does not.
  const DWORD flags = utf ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL* used = utf ? nullptr : &used_default;
  const int bytes = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, used);
  // A default character found while measuring refuses the text before any bytes are written.
  if (bytes <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), size, out.data(), bytes, nullptr, used);
  if (used_default) return std::nullopt;
  return out;
}

std::string WinProfileCodec::Decode(std::string bytes) {
  return DecodeProfile(bytes, DetectProfileEncoding(bytes), AnsiCodePage());
}

std::optional<std::string> WinProfileCodec::Encode(std::string text, const std::optional<std::string>& old_bytes) {
  return EncodeProfile(text, DetectProfileEncoding(old_bytes), AnsiCodePage());
}

}  // namespace zq
