#include "host/json_writer.h"

#include <string_view>

#include "base/utf16.h"

namespace zq {
namespace {

bool NeedsEscape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

void AppendQuoted(std::string_view text, std::string& out) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  // Strings read from files may hold any bytes; the browser takes only
  // UTF-8.
  std::string repaired;
  if (!IsWellFormedUtf8(text)) {
    repaired = ToWellFormedUtf8(text);
    text = repaired;
  }
  out.push_back('"');
  size_t at = 0;
  while (at < text.size()) {
    // The run of bytes written as they are, in one piece.
    const size_t plain = at;
    while (at < text.size() && !NeedsEscape(static_cast<unsigned char>(text[at]))) ++at;
    out.append(text.data() + plain, at - plain);
    if (at == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[at++]);
    switch (byte) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: {
        const char unicode[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
        out.append(unicode, sizeof unicode);
      }
    }
  }
  out.push_back('"');
}

}  // namespace

void AppendCompactJson(const Json::Value& value, std::string& out) {
  switch (value.type()) {
    case Json::nullValue:
      out.append("null");
      return;
    case Json::intValue:
      out.append(Json::valueToString(value.asLargestInt()));
      return;
    case Json::uintValue:
      out.append(Json::valueToString(value.asLargestUInt()));
      return;
    case Json::realValue:
      out.append(Json::valueToString(value.asDouble()));
      return;
    case Json::booleanValue:
      out.append(value.asBool() ? "true" : "false");
      return;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      AppendQuoted(std::string_view(begin, static_cast<size_t>(end - begin)), out);
      return;
    }
    case Json::arrayValue: {
      out.push_back('[');
      for (Json::ArrayIndex index = 0; index < value.size(); ++index) {
        if (index > 0) out.push_back(',');
        AppendCompactJson(value[index], out);
      }
      out.push_back(']');
      return;
    }
    case Json::objectValue: {
      out.push_back('{');
      for (auto member = value.begin(); member != value.end(); ++member) {
        if (member != value.begin()) out.push_back(',');
        const char* name_end = nullptr;
        const char* name = member.memberName(&name_end);
        AppendQuoted(std::string_view(name, static_cast<size_t>(name_end - name)), out);
        out.push_back(':');
        AppendCompactJson(*member, out);
      }
      out.push_back('}');
      return;
    }
  }
}

std::string WriteCompactJson(const Json::Value& value) {
  std::string text;
  text.reserve(256);  // a reply of most commands, written without growing
  AppendCompactJson(value, text);
  return text;
}

}  // namespace zq
