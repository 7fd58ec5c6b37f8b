// The setup program's review of a manifest found on disk, and of the one it
// writes. Any text gets a review whose fields agree with each other; what
// the setup program writes reviews as its own, field for field.
// Input: one byte (bit 0: a Firefox manifest), then either a manifest's text
// or, when the byte's bit 1 is set, the host's path NUL ID NUL ID ... to
// write a manifest from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "setup/browsers.h"
#include "setup/manifest.h"

namespace zq {
namespace {

bool IsId(BrowserFamily family, const std::string& id) {
  return family == BrowserFamily::kChromium ? IsChromeExtensionId(id) : IsFirefoxAddonId(id);
}

// An ID as the browser reads it back from the origin it was written into:
// Chromium takes the host up to the first "/" and compares it in lower case.
std::string AsRead(BrowserFamily family, std::string id) {
  if (family == BrowserFamily::kChromium) {
    id = id.substr(0, id.find('/'));
    for (char& c : id) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return id;
}

void CheckReview(BrowserFamily family, const std::string& text) {
  const ManifestReview review = ReviewManifest(family, text);
  if (!review.valid_json) {
    Require(!review.json_error.empty(), "a manifest that is not JSON says why");
    Require(review.json_error.find('\n') == std::string::npos, "the JSON error is one line");
    Require(review.name.empty() && review.path.empty() && review.ids.empty() && !review.has_allow_list,
            "a manifest that is not JSON has no fields");
    Require(!review.Acceptable() && !review.WrittenBySetup(family, text), "a manifest that is not JSON is refused");
    return;
  }
  Require(review.json_error.empty(), "a JSON manifest has no JSON error");
  Require(review.has_allow_list || (review.ids.empty() && review.bad_entries.empty()),
          "IDs come only from an allow-list");
  Require(std::all_of(review.ids.begin(), review.ids.end(), [family](const std::string& id) { return IsId(family, id); }),
          "IDs taken from the allow-list are valid");
  if (review.Acceptable()) {
    Require(review.name == kHostName && review.type == "stdio" && !review.path.empty() && !review.ids.empty(),
            "an acceptable manifest has every field");
  }
  if (review.WrittenBySetup(family, text)) {
    Require(text == ManifestText(family, review.path, review.ids), "a manifest written by setup is its text");
  }
}

void CheckWritten(BrowserFamily family, const std::string& path, const std::vector<std::string>& ids) {
  const std::string text = ManifestText(family, path, ids);
  Require(text == ManifestText(family, path, ids), "the same manifest gives the same bytes");
  const ManifestReview review = ReviewManifest(family, text);
  Require(review.valid_json, "a written manifest is JSON");
  Require(review.name == kHostName && review.type == "stdio" && !review.description.empty(),
          "a written manifest names the host");
  Require(review.path == path, "a written manifest keeps the host's path");
  Require(review.has_allow_list, "a written manifest has its allow-list");
  std::vector<std::string> read;
  for (const std::string& id : ids) read.push_back(AsRead(family, id));
  const bool valid = std::all_of(read.begin(), read.end(), [family](const std::string& id) { return IsId(family, id); });
  if (!valid) {
    Require(!review.bad_entries.empty(), "an invalid ID is a bad entry");
    return;
  }
  Require(review.ids == read && review.bad_entries.empty(), "a written manifest keeps its IDs as the browser reads them");
  if (read != ids) return;  // the setup program never writes such an ID
  Require(review.WrittenBySetup(family, text), "a written manifest is recognised as written by setup");
  Require(review.Acceptable() == (!path.empty() && path.front() == '/' && !ids.empty()),
          "a written manifest is acceptable with an absolute path and an ID");
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  if (size == 0) return 0;
  const BrowserFamily family = (data[0] & 1) ? BrowserFamily::kGecko : BrowserFamily::kChromium;
  const std::string_view input = InputText(data + 1, size - 1);
  if (data[0] & 2) {
    std::vector<std::string> fields;
    for (const std::string_view field : AllFields(input)) fields.emplace_back(field);
    if (fields.empty()) fields.emplace_back();
    CheckWritten(family, fields.front(), std::vector<std::string>(fields.begin() + 1, fields.end()));
  } else {
    CheckReview(family, std::string(input));
  }
  return 0;
}
