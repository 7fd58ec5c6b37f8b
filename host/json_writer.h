// Replies as compact JSON text.
#ifndef ZQ_HOST_JSON_WRITER_H_
#define ZQ_HOST_JSON_WRITER_H_

#include <json/json.h>

#include <string>

namespace zq {

// No spaces or line breaks, members in ascending key order, comments left
// out, non-ASCII UTF-8 as it is, and malformed UTF-8 as U+FFFD. In strings the quotation mark, the
// backslash and U+0001 to U+001F are escaped: as \b, \f, \n, \r and \t
// where these exist, else as \u and four upper-case hexadecimal digits.
std::string WriteCompactJson(const Json::Value& value);

// Raises the hexadecimal digits of every \u escape in JSON `text`, and
// nothing else: a backslash that escapes a backslash starts no escape.
void UpperCaseUnicodeEscapes(std::string& text);

}  // namespace zq

#endif  // ZQ_HOST_JSON_WRITER_H_
