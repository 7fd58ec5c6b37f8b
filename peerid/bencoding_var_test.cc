#include "peerid/bencoding_var.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace zq {
namespace {

using bencoding::var;
using Kind = var::Kind;

// {"a": [1, "x"], "b": "y"}
var Sample() {
  var v;
  var::List& list = v["a"].as_list();
  list.emplace_back() = 1;
  list.emplace_back() = "x";
  v["b"] = "y";
  return v;
}

TEST(BencodingVarTest, SettersChooseTheKind) {
  var v;
  EXPECT_EQ(v.kind(), Kind::kNone);
  v = std::string("a\0b", 3);
  EXPECT_EQ(v.kind(), Kind::kString);
  EXPECT_EQ(v.as_string(), std::string("a\0b", 3)) << "bytes after a NUL are kept";
  v = int32_t{-7};
  EXPECT_EQ(v.kind(), Kind::kInteger);
  EXPECT_EQ(v.as_integer(), -7);
  v = int64_t{1} << 40;
  EXPECT_EQ(v.as_integer(), int64_t{1} << 40);
  v.clear();
  EXPECT_EQ(v.kind(), Kind::kNone);
  EXPECT_EQ(v, var());
}

TEST(BencodingVarTest, AskingForAnotherKindStartsEmpty) {
  struct {
    const char* name;
    void (*ask)(var&);
    Kind kind;
  } const cases[] = {
      {"integer", [](var& v) { EXPECT_EQ(v.as_integer(), 0); }, Kind::kInteger},
      {"string", [](var& v) { EXPECT_EQ(v.as_string(), ""); }, Kind::kString},
      {"list", [](var& v) { EXPECT_TRUE(v.as_list().empty()); }, Kind::kList},
      {"dictionary", [](var& v) { EXPECT_TRUE(v.as_dictionary().empty()); }, Kind::kDictionary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    var from[5];
    from[1] = 5;
    from[2] = "text";
    from[3].as_list().emplace_back() = 1;
    from[4]["k"] = "v";
    for (var& v : from) {
      if (v.kind() == c.kind) continue;
      c.ask(v);
      EXPECT_EQ(v.kind(), c.kind);
    }
  }
}

TEST(BencodingVarTest, AskingForTheSameKindKeepsThePayload) {
  var v = Sample();
  v.as_dictionary();
  EXPECT_EQ(v, Sample());
  v["a"].as_list().emplace_back() = "z";
  EXPECT_EQ(v["a"].as_list().size(), 3u);
}

TEST(BencodingVarTest, EntriesTurnTheValueIntoADictionary) {
  var v;
  v = "not a dictionary";
  EXPECT_EQ(v.count("serial"), 0u);
  EXPECT_EQ(v.kind(), Kind::kDictionary);
  EXPECT_TRUE(v.as_dictionary().empty()) << "count inserts nothing";

  v = 12;
  EXPECT_EQ(v["serial"].kind(), Kind::kNone) << "a missing key is inserted as none";
  EXPECT_EQ(v.count("serial"), 1u);
  v[std::string("serial")] = "x";
  EXPECT_EQ(v["serial"].as_string(), "x");
  EXPECT_EQ(v.as_dictionary().size(), 1u);
}

TEST(BencodingVarTest, ReadOnlyFormsNeverConvert) {
  const var text = [] {
    var v;
    v = "abc";
    return v;
  }();
  EXPECT_EQ(text.as_integer(), 0);
  EXPECT_TRUE(text.as_list().empty());
  EXPECT_TRUE(text.as_dictionary().empty());
  EXPECT_EQ(text.as_string(), "abc");
  EXPECT_EQ(text.kind(), Kind::kString);
}

TEST(BencodingVarTest, CopiesAreDeep) {
  const var original = Sample();
  var copy(original);
  copy["a"].as_list()[1] = "changed";
  copy["c"] = 3;
  var assigned;
  assigned = original;
  assigned["b"].as_string() += "!";
  EXPECT_EQ(original, Sample());
  EXPECT_NE(copy, original);
  EXPECT_NE(assigned, original);
}

TEST(BencodingVarTest, AssignsFromItsOwnParts) {
  var v = Sample();
  v = v["a"];
  ASSERT_EQ(v.kind(), Kind::kList);
  EXPECT_EQ(v.as_list()[1].as_string(), "x");

  v = std::move(v.as_list()[0]);
  EXPECT_EQ(v.as_integer(), 1);

  var text;
  text.as_list().emplace_back() = "inner";
  text = text.as_list()[0].as_string();
  EXPECT_EQ(text.as_string(), "inner");
}

TEST(BencodingVarTest, MovedFromIsNone) {
  var from = Sample();
  var to(std::move(from));
  EXPECT_EQ(from.kind(), Kind::kNone);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(to, Sample());
  from["x"] = 1;  // still usable
  to = std::move(from);
  EXPECT_EQ(to["x"].as_integer(), 1);
}

TEST(BencodingVarTest, EqualityComparesKindsAndPayloads) {
  var zero;
  zero = 0;
  var empty_text;
  empty_text = "";
  var empty_list;
  empty_list.as_list();
  var empty_dictionary;
  empty_dictionary.as_dictionary();
  const var values[] = {var(), zero, empty_text, empty_list, empty_dictionary};
  for (size_t i = 0; i < 5; ++i) {
    for (size_t j = 0; j < 5; ++j) EXPECT_EQ(values[i] == values[j], i == j) << i << " " << j;
  }
  var other = Sample();
  other["a"].as_list()[0] = 2;
  EXPECT_NE(other, Sample());
}

}  // namespace
}  // namespace zq
