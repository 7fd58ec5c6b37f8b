// The native messaging manifest the setup program writes, and the checks a
// browser applies when it reads one. Pure functions over text; thread-safe.
#ifndef ZQ_SETUP_MANIFEST_H_
#define ZQ_SETUP_MANIFEST_H_

#include <string>
#include <vector>

#include "setup/browsers.h"

namespace zq {

// A Chromium extension ID: 32 letters from a to p.
bool IsChromeExtensionId(const std::string& id);
// A Firefox add-on ID: "name@domain" or a "{GUID}".
bool IsFirefoxAddonId(const std::string& id);

// The manifest for `family`: the host at `host_path` (absolute), "stdio",
// and the allowed origins "chrome-extension://ID/" or the allowed add-on IDs.
// The same input always gives the same bytes.
std::string ManifestText(BrowserFamily family, const std::string& host_path, const std::vector<std::string>& ids);

// What a browser of `family` would make of a manifest's text, field by field.
struct ManifestReview {
  bool valid_json = false;
  std::string json_error;      // when !valid_json
  std::string name;            // "" when missing or not a string
  std::string description;     // "" when missing or not a string
  std::string type;            // "" when missing or not a string
  std::string path;            // "" when missing or not a string
  std::vector<std::string> ids;  // extension IDs taken from the allow-list
  std::vector<std::string> bad_entries;  // allow-list entries the browser refuses
  bool has_allow_list = false;  // the family's list is there and is an array of strings

  // Every field as the browser requires (the host's file is checked apart).
  bool Acceptable() const;
  // Written by the setup program and unchanged since.
  bool WrittenBySetup(BrowserFamily family, const std::string& text) const;
};

ManifestReview ReviewManifest(BrowserFamily family, const std::string& text);

}  // namespace zq

#endif  // ZQ_SETUP_MANIFEST_H_
