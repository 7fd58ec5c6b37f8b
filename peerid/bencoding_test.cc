#include "peerid/bencoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

namespace zq {
namespace {

using bencoding::var;

constexpr char kRecordText[] = "d4:hash3:59D3:mac12:001122AABBCC6:serial15:WD-WCAV12345678e";

std::string Write(const var& value) {
  std::ostringstream out;
  BencodeWrite(out, value);
  return out.str();
}

struct ReadResult {
  var value;
  bool failed;
};

ReadResult Read(std::string_view text) {
  std::istringstream in{std::string(text)};
  ReadResult result;
  BencodeRead(in, result.value);
  result.failed = in.fail();
  return result;
}

var Text(std::string_view bytes) {
  var v;
  v = bytes;
  return v;
}

var Integer(int64_t value) {
  var v;
  v = value;
  return v;
}

TEST(BencodeWriteTest, WritesThePeerIdRecordInKeyOrder) {
  var record;
  record["serial"] = "WD-WCAV12345678";
  record["mac"] = "001122AABBCC";
  record["hash"] = "59D";
  EXPECT_EQ(Write(record), kRecordText);
}

TEST(BencodeWriteTest, WritesEachKind) {
  var list;
  list.as_list() = {Text("a"), var(), Integer(1)};
  var dictionary;
  dictionary["ab"] = 2;
  dictionary["a"] = 1;
  dictionary["\x80"] = 4;
  dictionary["z"] = 3;
  dictionary["gone"];
  var nested;
  nested["l"].as_list() = {list, var()};
  struct {
    const char* name;
    var value;
    std::string text;
  } const cases[] = {
      {"none", var(), ""},
      {"negative", Integer(-42), "i-42e"},
      {"zero", Integer(0), "i0e"},
      {"int64_min", Integer(std::numeric_limits<int64_t>::min()), "i-9223372036854775808e"},
      {"int64_max", Integer(std::numeric_limits<int64_t>::max()), "i9223372036854775807e"},
      {"empty_string", Text(""), "0:"},
      {"any_bytes", Text(std::string("a\0 e:\xFF", 6)), std::string("6:a\0 e:\xFF", 8)},
      // A none element leaves no trace.
      {"list", list, "l1:ai1ee"},
      // Unsigned byte order, a prefix first; an entry without a value is left out.
      {"dictionary", dictionary, "d1:ai1e2:abi2e1:zi3e1:\x80i4ee"},
      {"nested", nested, "d1:lll1:ai1eeee"},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(c.value), c.text) << c.name;
}

TEST(BencodeWriteTest, IgnoresTheStreamsFormatting) {
  std::ostringstream out;
  out << std::hex << std::showpos << std::uppercase;
  out.width(10);
  out.fill('*');
  var list;
  list.as_list() = {Integer(255), Text("ab")};
  BencodeWrite(out, list);
  EXPECT_EQ(out.str(), "li255e2:abe");
}

TEST(BencodeReadTest, ReadsWellFormedText) {
  struct {
    const char* name;
    std::string text;
    std::string canonical;  // what the value read writes back
  } const cases[] = {
      {"peer_id_record", kRecordText, kRecordText},
      {"negative", "i-42e", "i-42e"},
      {"leading_zeros", "i007e", "i7e"},
      {"plus_sign", "i+5e", "i5e"},
      {"int64_min", "i-9223372036854775808e", "i-9223372036854775808e"},
      {"int64_max", "i9223372036854775807e", "i9223372036854775807e"},
      {"empty_string", "0:", "0:"},
      {"length_with_leading_zeros", "03:abc", "3:abc"},
      {"bytes_read_raw", std::string("4: \0e\n", 6), std::string("4: \0e\n", 6)},
      {"white_space_between_tokens", " l 1:a i 1 e\n2 :bc e", "l1:ai1e2:bce"},
      {"list", "l1:ai1ee", "l1:ai1ee"},
      {"empty_containers", "ldelee", "ldelee"},
      {"first_of_equal_keys_wins", "d1:a1:x1:a1:ye", "d1:a1:xe"},
      {"keys_in_any_order", "d1:b1:x1:a1:ye", "d1:a1:y1:b1:xe"},
      {"signed_key_length", "d+1:ai1ee", "d1:ai1ee"},
  };
  for (const auto& c : cases) {
    const ReadResult r = Read(c.text);
    EXPECT_FALSE(r.failed) << c.name;
    EXPECT_EQ(Write(r.value), c.canonical) << c.name;
  }
  EXPECT_EQ(Read("0:").value.kind(), var::Kind::kString);
}

TEST(BencodeReadTest, RefusesMalformedTextAndKeepsWhatWasRead) {
  struct {
    const char* name;
    std::string text;
    std::string partial;  // the text of what was read; "" is none
  } const cases[] = {
      {"empty", "", ""},
      {"only_white_space", " \n", ""},
      {"unknown_token", "x", ""},
      {"top_level_sign", "-1:a", ""},
      {"integer_without_end", "i42", "i0e"},
      {"integer_wrong_end", "i42x", "i0e"},
      {"integer_without_digits", "ie", "i0e"},
      {"integer_overflow", "i9223372036854775808e", "i0e"},
      {"short_string", "3:ab", ""},
      {"length_beyond_input", "2147483647:abc", ""},
      {"length_overflow", "2147483648:abc", ""},
      {"length_without_colon", "3abc", ""},
      {"list_without_end", "l1:ai1e", "l1:ai1ee"},
      {"list_bad_element", "l1:ai1x", "l1:ae"},
      {"dictionary_cut_after_key", "d3:key", "de"},
      {"dictionary_cut_in_key", "d1:a1:x3:ke", "d1:a1:xe"},
      {"dictionary_integer_key", "di1e1:xe", "de"},
      {"dictionary_negative_key_length", "d-1:a1:xe", "de"},
      {"dictionary_bad_value", "d1:a1:x1:bie", "d1:a1:xe"},
      // A container whose element failed is not added to its own container.
      {"nested_failure", "l1:ad1:ali2ei3", "l1:ae"},
  };
  for (const auto& c : cases) {
    const ReadResult r = Read(c.text);
    EXPECT_TRUE(r.failed) << c.name;
    EXPECT_EQ(Write(r.value), c.partial) << c.name;
  }
  EXPECT_EQ(Read("3:ab").value.kind(), var::Kind::kNone);
}

TEST(BencodeReadTest, ClearsTheValueFirst) {
  var value;
  value["old"] = 1;
  std::istringstream in("i5e");
  BencodeRead(in, value);
  EXPECT_EQ(value, Integer(5));
  BencodeRead(in, value);  // at end of input
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(value.kind(), var::Kind::kNone);
  BencodeRead(in, value = 7);  // a failed stream reads nothing
  EXPECT_EQ(value.kind(), var::Kind::kNone);
}

TEST(BencodeReadTest, ReadsOneValueAndLeavesTheRest) {
  std::istringstream in("i1e3:abcrest");
  var value;
  EXPECT_FALSE(BencodeRead(in, value).fail());
  EXPECT_EQ(value, Integer(1));
  EXPECT_FALSE(BencodeRead(in, value).fail());
  EXPECT_EQ(value, Text("abc"));
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "rest");
}

TEST(BencodeReadTest, ReadsLongStringsWhole) {
  std::string bytes(200'001, 'x');
  for (size_t i = 0; i < bytes.size(); i += 997) bytes[i] = static_cast<char>(i);
  const ReadResult whole = Read(std::to_string(bytes.size()) + ":" + bytes);
  EXPECT_FALSE(whole.failed);
  EXPECT_EQ(whole.value.as_string(), bytes);

  const ReadResult cut = Read(std::to_string(bytes.size() + 1) + ":" + bytes);
  EXPECT_TRUE(cut.failed);
  EXPECT_EQ(cut.value.kind(), var::Kind::kNone);
}

TEST(BencodeReadTest, UsesDecimalWhateverTheCallerSet) {
  using std::ios_base;
  for (const ios_base::fmtflags base : {ios_base::hex, ios_base::oct, ios_base::fmtflags{}}) {
    std::istringstream in(" l010:0123456789i010ee");
    in.setf(base, ios_base::basefield);
    in.unsetf(ios_base::skipws);
    var value;
    BencodeRead(in, value);
    EXPECT_FALSE(in.fail()) << base;
    EXPECT_EQ(Write(value), "l10:0123456789i10ee") << base;
    EXPECT_EQ(in.flags() & ios_base::basefield, base) << "flags restored";
    EXPECT_FALSE(in.flags() & ios_base::skipws);
  }
}

TEST(BencodeReadTest, BoundsNesting) {
  const size_t max = kMaxBencodeDepth;
  const ReadResult deepest = Read(std::string(max, 'l') + std::string(max, 'e'));
  EXPECT_FALSE(deepest.failed);
  EXPECT_EQ(Write(deepest.value), std::string(max, 'l') + std::string(max, 'e'));

  const ReadResult too_deep = Read(std::string(max + 1, 'l') + std::string(max + 1, 'e'));
  EXPECT_TRUE(too_deep.failed);
  EXPECT_EQ(Write(too_deep.value), "le");

  const ReadResult hostile = Read(std::string(1'000'000, 'l'));
  EXPECT_TRUE(hostile.failed);
  EXPECT_EQ(Write(hostile.value), "le");
}

// Random values without none inside (a none element leaves no trace).
var RandomValue(std::mt19937& rng, int depth) {
  std::uniform_int_distribution<int> kind(1, depth > 0 ? 4 : 2);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> size(0, 6);
  auto bytes = [&] {
    std::string text(static_cast<size_t>(size(rng)), '\0');
    for (char& c : text) c = static_cast<char>(byte(rng));
    return text;
  };
  var v;
  switch (kind(rng)) {
    case 1:
      v = std::uniform_int_distribution<int64_t>(std::numeric_limits<int64_t>::min())(rng);
      break;
    case 2:
      v = bytes();
      break;
    case 3:
      v.as_list();
      for (int n = size(rng); n > 0; --n) v.as_list().push_back(RandomValue(rng, depth - 1));
      break;
    default:
      v.as_dictionary();
      for (int n = size(rng); n > 0; --n) v[bytes()] = RandomValue(rng, depth - 1);
      break;
  }
  return v;
}

TEST(BencodeRoundTripTest, RandomValuesReadBackEqual) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    for (int i = 0; i < 200; ++i) {
      const var value = RandomValue(rng, 3);
      const std::string text = Write(value);
      const ReadResult r = Read(text);
      ASSERT_FALSE(r.failed) << "seed " << seed << " value " << i;
      ASSERT_EQ(r.value, value) << "seed " << seed << " value " << i;
    }
  }
}

// Whatever random bytes do to the reader, it must not crash, and a value it
// accepts must write text that reads back as the same value.
TEST(BencodeFuzzTest, RandomBytesNeverBreakTheReader) {
  static const char kTokens[] = "ilde:0123456789- ";
  for (uint32_t seed : {7u, 8u, 9u, 10u}) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(0, 64);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<size_t> token(0, sizeof(kTokens) - 2);
    for (int i = 0; i < 2000; ++i) {
      std::string text(static_cast<size_t>(length(rng)), '\0');
      for (char& c : text) c = byte(rng) < 200 ? kTokens[token(rng)] : static_cast<char>(byte(rng));
      const ReadResult r = Read(text);
      if (r.failed) continue;
      const ReadResult again = Read(Write(r.value));
      ASSERT_FALSE(again.failed) << testing::PrintToString(text);
      ASSERT_EQ(again.value, r.value) << testing::PrintToString(text);
    }
  }
}

}  // namespace
}  // namespace zq
