#include "host/json_writer.h"

#include <array>
#include <string_view>

#include "base/utf16.h"

namespace zq {
namespace {

// The bytes a JSON string cannot hold as they are, by value.
constexpr std::array<bool, 256> kNeedsEscape = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 0x20; ++byte) table[byte] = true;
  table['"'] = table['\\'] = true;
  return table;
}();

bool NeedsEscape(unsigned char byte) { return kNeedsEscape[byte]; }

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

void AppendMember(std::string_view name, const Json::Value& value, bool first, std::string& out) {
  if (!first) out.push_back(',');
  AppendQuoted(name, out);
  out.push_back(':');
  AppendCompactJson(value, out);
}

// The members in the library's key order (bytes compared as unsigned, then
// the shorter first), with `extra_name` in its place when `extra` is given.
void AppendObject(const Json::Value& object, std::string_view extra_name, const Json::Value* extra,
                  std::string& out) {
  out.push_back('{');
  bool first = true;
  for (auto member = object.begin(); member != object.end(); ++member) {
    const char* name_end = nullptr;
    const char* name_begin = member.memberName(&name_end);
    const std::string_view name(name_begin, static_cast<size_t>(name_end - name_begin));
    if (extra != nullptr && name.compare(extra_name) >= 0) {
      AppendMember(extra_name, *extra, first, out);
      first = false;
      const bool replaced = name == extra_name;
      extra = nullptr;
      if (replaced) continue;
    }
    AppendMember(name, *member, first, out);
    first = false;
  }
  if (extra != nullptr) AppendMember(extra_name, *extra, first, out);
  out.push_back('}');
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
      // Walked in order rather than looked up index by index; an index
      // never set reads as null.
      out.push_back('[');
      Json::ArrayIndex next = 0;
      for (auto element = value.begin(); element != value.end(); ++element, ++next) {
        for (; next < element.index(); ++next) out.append(next > 0 ? ",null" : "null");
        if (next > 0) out.push_back(',');
        AppendCompactJson(*element, out);
      }
      out.push_back(']');
      return;
    }
    case Json::objectValue:
      AppendObject(value, {}, nullptr, out);
      return;
  }
}

void AppendCompactJsonWith(const Json::Value& object, std::string_view name, const Json::Value& member,
                           std::string& out) {
  AppendObject(object, name, &member, out);
}

std::string WriteCompactJson(const Json::Value& value) {
  std::string text;
  text.reserve(256);  // a reply of most commands, written without growing
  AppendCompactJson(value, text);
  return text;
}

}  // namespace zq
