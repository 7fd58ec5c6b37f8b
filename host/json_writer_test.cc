#include "host/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/utf16.h"

namespace zq {
namespace {

// The JSON library's own compact writer, with its \u escapes raised and
// malformed UTF-8 repaired (JSON's own syntax is ASCII, so the repair
// touches strings alone).
std::string LibraryText(const Json::Value& value) {
  // No indentation, raw UTF-8 and no comments give the compact form AppendCompactJson promises.
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  builder["commentStyle"] = "None";
  std::string text = Json::writeString(builder, value);
  // at is advanced past the backslash before 'u' is tested, so an escaped backslash followed by a
  // literal u is not taken as an escape; stopping five short of the end keeps the four digits
  // inside the text.
  for (size_t at = 0; at + 5 < text.size(); ++at) {
    if (text[at] != '\\') continue;
    if (text[++at] != 'u') continue;
    for (size_t digit = at + 1; digit <= at + 4; ++digit) {
      if (text[digit] >= 'a' && text[digit] <= 'f') text[digit] = static_cast<char>(text[digit] - 'a' + 'A');
    }
  }
  return ToWellFormedUtf8(text);
}

Json::Value Parsed(const std::string& text) {
  Json::Value value;
  // Features::all accepts comments, and the true flag keeps them in the value, which
  // comments_left_out needs.
  Json::Reader reader(Json::Features::all());
  EXPECT_TRUE(reader.parse(text, value, true)) << text;
  return value;
}

// every_byte holds bytes 1 to 255, reaching every escape and many malformed sequences; nested adds
// an empty name and a name that needs escapes.
TEST(JsonWriterTest, WritesWhatTheLibraryWrites) {
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  Json::Value nested(Json::objectValue);
  nested["z"] = Json::Value(Json::arrayValue);
  nested["a"]["b"].append(Json::Value(Json::objectValue));
  nested["a"]["b"].append(Json::nullValue);
  nested[""] = "empty name";
  Json::Value holes(Json::arrayValue);
  // Only indexes 2 and 5 are set, so both writers must fill indexes 0, 1, 3 and 4 with null.
  holes[2] = 1;
  holes[5] = Json::Value(Json::arrayValue);
  holes[5][1] = "x";
  nested["\"quoted\"\n"] = 1;
  struct {
    const char* name;
    Json::Value value;
  } const cases[] = {
      {"null", Json::Value()},
      {"booleans", Parsed("[true,false]")},
      {"integers", Parsed("[0,-1,2147483647,-2147483648,9223372036854775807,-9223372036854775808]")},
      {"unsigned", Json::Value(Json::UInt64(18446744073709551615ull))},
      {"reals", Parsed("[0.1,-0.0,1e300,2.5e-308,123456789.125,1.0,3]")},
      {"infinity", Json::Value(std::numeric_limits<double>::infinity())},
      {"not_a_number", Json::Value(std::nan(""))},
      {"every_byte", Json::Value(every_byte)},
      {"nul_inside", Json::Value(std::string("a\0b", 3))},
      {"utf8", Json::Value("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 / \\ \"")},
      {"empty_containers", Parsed(R"({"a":[],"b":{},"c":""})")},
      {"members_in_byte_order", Parsed(R"({"b":1,"a":2,"B":3,"\u00e9":4,"aa":5})")},
      {"nested", nested},
      {"indexes_never_set", holes},
      {"comments_left_out", Parsed("// before\n{\"a\": /* in */ 1, \"b\": [2 // after\n]}")},
      {"request", Parsed(R"({"funcName":"IsDownloadURL","paramters":["http://x/a.zip","",null],)"
                         R"("result":[{"retVal":true},{"value":"t\u0001"}]})")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteCompactJson(c.value), LibraryText(c.value)) << c.name;
  }
}

TEST(JsonWriterTest, AppendsToWhatIsThere) {
  std::string text = "head:";
  AppendCompactJson(Parsed(R"({"a":[1,"\u001f"]})"), text);
  EXPECT_EQ(text, R"(head:{"a":[1,"\u001F"]})");
}

// The three bytes after "a" are not well-formed UTF-8, and each becomes its own U+FFFD, as does
// \xFF after "b".
TEST(JsonWriterTest, MalformedUtf8BecomesTheReplacementCharacter) {
  EXPECT_EQ(WriteCompactJson(Json::Value(std::string("a\xED\xB0\x80" "b\xFF"))),
            "\"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
}

// A member written in passing lands where the library would keep it, and
// takes the place of one of the same name.
TEST(JsonWriterTest, AMemberWrittenInPassingIsWhereAssigningWouldPutIt) {
  const Json::Value result = Parsed(R"([{"retVal":true}])");
  // The objects cover empty and null ones, names sorting before and after "result", an existing
  // "result" to replace, names sharing its prefix or differing in case, and non-ASCII, NUL and
  // high ASCII names, so each insertion point in AppendObject is reached.
  const char* const objects[] = {
      "{}", "null", R"({"funcName":"x"})", R"({"a":1,"z":2})", R"({"result":"old","s":1})",
      R"({"res":1,"result2":2,"resulu":3,"Result":4})", R"({"r\u00e9":1,"rf":2})", R"({"\u0000":1,"~":2})",
  };
  for (const char* text : objects) {
    const Json::Value object = Parsed(text);
    Json::Value assigned = object;
    assigned["result"] = result;
    std::string written;
    AppendCompactJsonWith(object, "result", result, written);
    EXPECT_EQ(written, WriteCompactJson(assigned)) << text;
  }
}

}  // namespace
}  // namespace zq
