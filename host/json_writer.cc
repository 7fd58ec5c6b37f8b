#include "host/json_writer.h"

#include <string_view>

namespace zq {
namespace {

void AppendQuoted(std::string_view text, std::string& out) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  out.push_back('"');
  size_t plain = 0;  // the first byte not yet copied
  for (size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const char* escape;
    switch (byte) {
      case '"': escape = "\\\""; break;
      case '\\': escape = "\\\\"; break;
      case '\b': escape = "\\b"; break;
      case '\f': escape = "\\f"; break;
      case '\n': escape = "\\n"; break;
      case '\r': escape = "\\r"; break;
      case '\t': escape = "\\t"; break;
      default:
        if (byte >= 0x20) continue;
        escape = nullptr;
    }
    out.append(text.data() + plain, at - plain);
    if (escape != nullptr) {
      out.append(escape);
    } else {
      const char unicode[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      out.append(unicode, sizeof unicode);
    }
    plain = at + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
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
  AppendCompactJson(value, text);
  return text;
}

}  // namespace zq
