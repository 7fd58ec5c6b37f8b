// Replies as compact JSON text.
#ifndef ZQ_HOST_JSON_WRITER_H_
#define ZQ_HOST_JSON_WRITER_H_

#include <json/json.h>

#include <string>
#include <string_view>

namespace zq {

// Appends `value` to `out` with no spaces or line breaks, members in
// ascending key order (the byte order the JSON library keeps them in),
// comments left out, non-ASCII UTF-8 as it is, malformed UTF-8 as U+FFFD.
// In strings the quotation mark, the backslash and U+0000 to U+001F are
// escaped: as \b, \f, \n, \r and \t
// where these exist, else as \u and four upper-case hexadecimal digits.
// Numbers are written as the library writes them. Never throws but for lack
// of memory; any thread.
void AppendCompactJson(const Json::Value& value, std::string& out);

// The same text as a string of its own.
std::string WriteCompactJson(const Json::Value& value);

// The text of `object` (an object, or null for an empty one) with `member` written as its member
// `name`, in that name's place in the key order, instead of any member of
// that name it has: what AppendCompactJson writes after object[name] =
// member, without changing or copying `object`.
void AppendCompactJsonWith(const Json::Value& object, std::string_view name, const Json::Value& member,
                           std::string& out);

}  // namespace zq

#endif  // ZQ_HOST_JSON_WRITER_H_
