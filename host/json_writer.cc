#include "host/json_writer.h"

#include "base/utf16.h"

namespace zq {

std::string WriteCompactJson(const Json::Value& value) {
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    b["commentStyle"] = "None";
    return b;
  }();
  std::string text = Json::writeString(builder, value);
  UpperCaseUnicodeEscapes(text);
  // Strings read from files may hold any bytes; the browser takes only
  // UTF-8. JSON's own syntax is ASCII, so the repair touches strings alone.
  if (!IsWellFormedUtf8(text)) text = ToWellFormedUtf8(text);
  return text;
}

void UpperCaseUnicodeEscapes(std::string& text) {
  constexpr size_t kHexDigits = 4;
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] != '\\') continue;
    ++at;  // the escaped character, never the start of another escape
    if (text[at] != 'u') continue;
    for (size_t digit = at + 1; digit <= at + kHexDigits && digit < text.size(); ++digit) {
      if (text[digit] >= 'a' && text[digit] <= 'f') text[digit] = static_cast<char>(text[digit] - 'a' + 'A');
    }
  }
}

}  // namespace zq
