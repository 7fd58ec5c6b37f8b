/*
 * Tests that ReviewManifest reads manifests as a browser does, that ManifestText's byte-exact
 * output marks the files the setup program wrote, and the two ID checks. The tests are
 * table-driven, and each case gives its name in failure messages.
 */
#include "setup/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zq {
namespace {

// Thirty-two letters from a to p, the shape IsChromeExtensionId requires.
constexpr char kChromeId[] = "abcdefghijklmnopabcdefghijklmnop";
constexpr char kFirefoxId[] = "zq@quorrel.example";

// A manifest with every required field except the allow-list; `fields` is appended after a comma,
// and an empty one leaves the list out.
std::string Manifest(const std::string& fields) {
  return "{\"name\": \"com.quorrel.zq_ext_chrome\", \"description\": \"d\", \"type\": \"stdio\", "
         "\"path\": \"/opt/zq/zq_ext_chrome\"" +
         (fields.empty() ? "" : ", " + fields) + "}";
}

// Each case fixes validity, acceptability, and how the allow-list splits into IDs and refused
// entries.
TEST(ReviewManifestTest, ReadsEachFieldAsABrowserDoes) {
  const std::string origin = std::string("chrome-extension://") + kChromeId + "/";
  struct {
    const char* name;
    BrowserFamily family;
    std::string text;
    bool valid_json;
    bool acceptable;
    std::vector<std::string> ids;
    std::vector<std::string> bad_entries;
  } const cases[] = {
      {"chromium", BrowserFamily::kChromium, Manifest("\"allowed_origins\": [\"" + origin + "\"]"), true, true,
       {kChromeId}, {}},
      {"origin_with_star", BrowserFamily::kChromium,
       Manifest(std::string("\"allowed_origins\": [\"chrome-extension://") + kChromeId + "/*\"]"), true, true,
       {kChromeId}, {}},
      {"origin_without_slash", BrowserFamily::kChromium,
       Manifest(std::string("\"allowed_origins\": [\"chrome-extension://") + kChromeId + "\"]"), true, false, {},
       {std::string("chrome-extension://") + kChromeId}},
      {"bare_id_as_origin", BrowserFamily::kChromium,
       Manifest(std::string("\"allowed_origins\": [\"") + kChromeId + "\", \"" + origin + "\"]"), true, false,
       {kChromeId}, {kChromeId}},
      {"number_in_list", BrowserFamily::kChromium, Manifest("\"allowed_origins\": [7]"), true, false, {}, {"7"}},
      {"no_list", BrowserFamily::kChromium, Manifest(""), true, false, {}, {}},
      {"gecko_list_in_chromium", BrowserFamily::kChromium,
       Manifest(std::string("\"allowed_extensions\": [\"") + kFirefoxId + "\"]"), true, false, {}, {}},
      {"gecko", BrowserFamily::kGecko, Manifest(std::string("\"allowed_extensions\": [\"") + kFirefoxId + "\"]"),
       true, true, {kFirefoxId}, {}},
      {"gecko_bad_id", BrowserFamily::kGecko, Manifest("\"allowed_extensions\": [\"nobody\"]"), true, false, {},
       {"nobody"}},
      {"relative_path", BrowserFamily::kGecko,
       "{\"name\": \"com.quorrel.zq_ext_chrome\", \"description\": \"d\", \"type\": \"stdio\", \"path\": \"zq\", "
       "\"allowed_extensions\": [\"" + std::string(kFirefoxId) + "\"]}",
       true, false, {kFirefoxId}, {}},
      {"not_json", BrowserFamily::kChromium, "{\"name\": ", false, false, {}, {}},
      {"not_an_object", BrowserFamily::kChromium, "[]", false, false, {}, {}},
      {"duplicate_key", BrowserFamily::kChromium, "{\"name\": \"a\", \"name\": \"b\"}", false, false, {}, {}},
  };
  // A number entry is shown as "7" because the trailing newline from toStyledString is stripped. A
  // list under the other family's key counts as no list. A relative path still yields its IDs but
  // fails Acceptable. A duplicate key fails parsing because rejectDupKeys is set.
  for (const auto& c : cases) {
    const ManifestReview review = ReviewManifest(c.family, c.text);
    EXPECT_EQ(review.valid_json, c.valid_json) << c.name << ": " << review.json_error;
    EXPECT_EQ(review.Acceptable(), c.acceptable) << c.name;
    EXPECT_EQ(review.ids, c.ids) << c.name;
    EXPECT_EQ(review.bad_entries, c.bad_entries) << c.name;
    // json_error is filled exactly when parsing fails, including when the text is not an object.
    EXPECT_EQ(review.json_error.empty(), c.valid_json) << c.name;
  }
}

// For both families, a manifest counts as written by setup only when its text equals a fresh
// ManifestText of its own path and IDs.
TEST(ReviewManifestTest, KnowsTheSetupProgramsOwnTextAndNothingElse) {
  for (const BrowserFamily family : {BrowserFamily::kChromium, BrowserFamily::kGecko}) {
    const std::vector<std::string> ids = {family == BrowserFamily::kChromium ? kChromeId : kFirefoxId};
    const std::string text = ManifestText(family, "/opt/zq/zq_ext_chrome", ids);
    // Determinism is what lets WrittenBySetup compare bytes.
    EXPECT_EQ(text, ManifestText(family, "/opt/zq/zq_ext_chrome", ids)) << "the same input gives the same bytes";
    const ManifestReview review = ReviewManifest(family, text);
    EXPECT_TRUE(review.Acceptable());
    EXPECT_TRUE(review.WrittenBySetup(family, text));
    EXPECT_EQ(review.path, "/opt/zq/zq_ext_chrome");

    // Both variants keep every field valid, so only the exact-text comparison rejects them: one
    // differs by a single added space, and the other's description lacks the digest.
    struct {
      const char* name;
      std::string text;
    } const changed[] = {
        {"reindented", "{ " + text.substr(1)},
        {"other_description", Manifest(family == BrowserFamily::kChromium
                                           ? std::string("\"allowed_origins\": [\"chrome-extension://") + kChromeId + "/\"]"
                                           : std::string("\"allowed_extensions\": [\"") + kFirefoxId + "\"]")},
    };
    for (const auto& c : changed) {
      EXPECT_FALSE(ReviewManifest(family, c.text).WrittenBySetup(family, c.text)) << c.name;
    }
  }
}

// Chromium IDs must be exactly 32 lower-case letters from a to p, so 31 letters, a q or upper case
// all fail. Firefox IDs may have an empty name before "@" but need the "@" and only the listed
// characters, or else a braced GUID with exact group lengths.
TEST(ExtensionIdTest, TellsIdsFromOtherText) {
  struct {
    const char* id;
    bool chrome;
    bool firefox;
  } const cases[] = {
      {"abcdefghijklmnopabcdefghijklmnop", true, false},
      {"abcdefghijklmnopabcdefghijklmno", false, false},
      {"qbcdefghijklmnopabcdefghijklmnop", false, false},
      {"ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP", false, false},
      {"zq@quorrel.example", false, true},
      {"@quorrel.example", false, true},
      {"{12345678-90ab-cdef-1234-567890abcdef}", false, true},
      {"{12345678-90ab-cdef-1234-567890abcde}", false, false},
      {"a\"b@c", false, false},
      {"zq.quorrel.example", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsChromeExtensionId(c.id), c.chrome) << c.id;
    EXPECT_EQ(IsFirefoxAddonId(c.id), c.firefox) << c.id;
  }
}

}  // namespace
}  // namespace zq
