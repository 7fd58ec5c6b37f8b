// What the setup program's tests on every system share: the extension IDs
// they install for, and reading the manifests it writes as JSON.
#ifndef ZQ_TESTS_SETUP_MANIFEST_JSON_H_
#define ZQ_TESTS_SETUP_MANIFEST_JSON_H_

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

namespace zq {

inline constexpr char kChromeId[] = "abcdefghijklmnopabcdefghijklmnop";
inline constexpr char kOtherChromeId[] = "ponmlkjihgfedcbaponmlkjihgfedcba";
inline constexpr char kFirefoxId[] = "zq@quorrel.example";

// The value of `text`; a failed expectation (and null) when it is no JSON.
inline Json::Value ParseJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) << text;
  return value;
}

}  // namespace zq

#endif  // ZQ_TESTS_SETUP_MANIFEST_JSON_H_
