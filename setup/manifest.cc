#include "setup/manifest.h"

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <sstream>

namespace zq {
namespace {

// The mark of a manifest the setup program wrote: the description ends in a
// digest of the host and the IDs, so that a file edited by hand, even in the
// same layout, no longer reads exactly as the setup program would write it
// and is left alone by uninstall.
constexpr char kDescription[] = "Quorrel download manager browser integration (written by zq_ext_chrome_setup, ";
constexpr char kOriginPrefix[] = "chrome-extension://";

const char* AllowListKey(BrowserFamily family) {
  return family == BrowserFamily::kChromium ? "allowed_origins" : "allowed_extensions";
}

// Chromium reads each origin as a URL pattern and matches only its scheme
// and host against the extension's origin: a path is required (without it
// the pattern, and so the manifest, is refused), but any path will do:
// "chrome-extension://ID/", ".../*", ".../x". The host is compared in lower
// case. The ID when the origin is one, else empty.
std::string IdOfOrigin(const std::string& origin) {
  const std::string prefix = kOriginPrefix;
  if (origin.compare(0, prefix.size(), prefix) != 0) return "";
  const size_t path = origin.find('/', prefix.size());
  if (path == std::string::npos) return "";
  std::string id = origin.substr(prefix.size(), path - prefix.size());
  for (char& c : id) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return IsChromeExtensionId(id) ? id : "";
}

// FNV-1a, 64 bits, as 16 hex digits: a mark of the content, not a secret.
std::string Digest(BrowserFamily family, const std::string& host_path, const std::vector<std::string>& ids) {
  uint64_t hash = 0xcbf29ce484222325u;
  auto add = [&hash](const std::string& text) {
    for (const unsigned char c : text + '\n') hash = (hash ^ c) * 0x100000001b3u;
  };
  add(family == BrowserFamily::kChromium ? "chromium" : "gecko");
  add(host_path);
  for (const std::string& id : ids) add(id);
  static const char kHex[] = "0123456789abcdef";
  std::string digits(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[static_cast<size_t>(i)] = kHex[hash & 15];
  return digits;
}

}  // namespace

bool IsChromeExtensionId(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("abcdefghijklmnop") == std::string::npos;
}

bool IsFirefoxAddonId(const std::string& id) {
  static const std::regex kEmail("[A-Za-z0-9._-]*@[A-Za-z0-9._-]+");
  static const std::regex kGuid("\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}");
  return id.size() <= 255 && (std::regex_match(id, kEmail) || std::regex_match(id, kGuid));
}

std::string ManifestText(BrowserFamily family, const std::string& host_path, const std::vector<std::string>& ids) {
  Json::Value manifest(Json::objectValue);
  manifest["name"] = kHostName;
  manifest["description"] = kDescription + Digest(family, host_path, ids) + ")";
  manifest["path"] = host_path;
  manifest["type"] = "stdio";
  Json::Value& allowed = manifest[AllowListKey(family)] = Json::Value(Json::arrayValue);
  for (const std::string& id : ids) {
    allowed.append(family == BrowserFamily::kChromium ? kOriginPrefix + id + "/" : id);
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, manifest) + "\n";
}

bool ManifestReview::Acceptable() const {
  return valid_json && name == kHostName && !description.empty() && type == "stdio" && !path.empty() &&
         path.front() == '/' && has_allow_list && !ids.empty() && bad_entries.empty();
}

bool ManifestReview::WrittenBySetup(BrowserFamily family, const std::string& text) const {
  return valid_json && bad_entries.empty() && text == ManifestText(family, path, ids);
}

ManifestReview ReviewManifest(BrowserFamily family, const std::string& text) {
  ManifestReview review;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["failIfExtra"] = true;
  builder["rejectDupKeys"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value manifest;
  std::string error;
  if (!reader->parse(text.data(), text.data() + text.size(), &manifest, &error)) {
    review.json_error = error.substr(0, error.find('\n'));
    return review;
  }
  if (!manifest.isObject()) {
    review.json_error = "the manifest is not a JSON object";
    return review;
  }
  review.valid_json = true;
  auto text_of = [&manifest](const char* key) {
    const Json::Value& value = manifest[key];
    return value.isString() ? value.asString() : std::string();
  };
  review.name = text_of("name");
  review.description = text_of("description");
  review.type = text_of("type");
  review.path = text_of("path");
  const Json::Value& allowed = manifest[AllowListKey(family)];
  review.has_allow_list = allowed.isArray();
  if (!review.has_allow_list) return review;
  for (const Json::Value& entry : allowed) {
    const std::string value = entry.isString() ? entry.asString() : entry.toStyledString();
    const std::string id = family == BrowserFamily::kChromium ? IdOfOrigin(value) : value;
    const bool good = entry.isString() && (family == BrowserFamily::kChromium ? !id.empty() : IsFirefoxAddonId(id));
    if (good) {
      review.ids.push_back(id);
    } else {
      std::string shown = value;
      while (!shown.empty() && shown.back() == '\n') shown.pop_back();
      review.bad_entries.push_back(shown);
    }
  }
  return review;
}

}  // namespace zq
