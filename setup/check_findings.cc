/*
 * Prints the heading and tagged finding lines that check writes, and judges a parsed manifest's
 * fields and a host's reply apart from where the manifest was found. Add takes a four-character
 * tag and, when colour was asked for, an ANSI colour from two tables indexed by the Level's value,
 * so both tables must follow Level's declaration order. ReportManifestFields adds one line per
 * field problem and returns whether every field passed. BrowserArguments builds the arguments a
 * browser would pass, so the probe starts the host the same way.
 */
#include "setup/check_findings.h"

#include <iostream>

namespace zq {

void Findings::Heading(const std::string& text) { std::cout << text << "\n"; }

void Findings::Add(Level level, const std::string& text) {
  // Every tag is four characters wide so the texts after them line up; index 0 to 3 follows kOk,
  // kNote, kWarning, kFailure.
  static const char* const kTags[] = {"ok  ", "note", "warn", "FAIL"};
  static const char* const kColours[] = {"\033[32m", "", "\033[33m", "\033[1;31m"};
  const int index = static_cast<int>(level);
  // A note has an empty colour, so it is never wrapped in escapes, and the reset code is written
  // only after a painted tag.
  const bool paint = colour_ && *kColours[index] != '\0';
  std::cout << "  " << (paint ? kColours[index] : "") << kTags[index] << (paint ? "\033[0m" : "") << "  " << text
            << "\n";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool ReportManifestFields(Findings& findings, BrowserFamily family, const ManifestReview& review,
                          const char* asked_by) {
  bool ok = true;
  if (review.name == kHostName) {
    findings.Add(Level::kOk, "its name " + Quoted(review.name) + " matches " + std::string(asked_by));
  } else {
    findings.Add(Level::kFailure, "its name is " + (review.name.empty() ? "missing" : Quoted(review.name)) +
                                       "; " + std::string(asked_by) + " asks for " + Quoted(kHostName));
    ok = false;
  }
  if (review.type != "stdio") {
    findings.Add(Level::kFailure, "its type is " + (review.type.empty() ? "missing" : Quoted(review.type)) +
                                       ", not \"stdio\"");
    ok = false;
  }
  if (review.description.empty()) {
    findings.Add(Level::kFailure, "its description is missing or empty, which Chromium refuses");
    ok = false;
  }
  // Chromium manifests list extension origins and Gecko manifests list add-on IDs, so the key
  // named in every message depends on the family.
  const char* list = family == BrowserFamily::kChromium ? "allowed_origins" : "allowed_extensions";
  if (!review.has_allow_list) {
    findings.Add(Level::kFailure, std::string("it has no \"") + list + "\" list");
    ok = false;
  } else {
    for (const std::string& entry : review.bad_entries) {
      findings.Add(Level::kFailure, std::string("\"") + list + "\" holds " + Quoted(entry) + ", which is not " +
                                         (family == BrowserFamily::kChromium
                                              ? "chrome-extension://ID/ (one such entry makes the browser refuse "
                                                "the whole manifest)"
                                              : "an add-on ID"));
    }
    if (review.ids.empty()) {
      findings.Add(Level::kFailure, std::string("\"") + list + "\" allows no extension");
    } else {
      std::string ids;
      for (const std::string& id : review.ids) ids += (ids.empty() ? "" : ", ") + id;
      // Good IDs beside a bad entry are only a note, because the bad entry alone already fails the
      // manifest.
      findings.Add(review.bad_entries.empty() ? Level::kOk : Level::kNote,
                    std::string(family == BrowserFamily::kChromium ? "allowed extensions: "
                                                                           : "allowed add-ons: ") +
                        ids);
    }
    // The list passes only with no bad entry and at least one ID; the empty-ID failure line above
    // did not clear `ok` itself.
    ok = ok && review.bad_entries.empty() && !review.ids.empty();
  }
  return ok;
}

void ReportHostAnswer(Findings& findings, const HostAnswer& answer) {
  if (answer.answered) {
    findings.Add(Level::kOk, "the host answered \"GetQuorrelInfo\": version " + answer.detail);
  } else {
    findings.Add(Level::kFailure, "the host did not answer \"GetQuorrelInfo\": " + answer.detail);
  }
}

std::vector<std::string> BrowserArguments(BrowserFamily family, const std::string& manifest,
                                          const std::vector<std::string>& ids) {
  const std::string id = ids.empty() ? "" : ids.front();
  if (family == BrowserFamily::kChromium) return {"chrome-extension://" + id + "/"};
  return {manifest, id};
}

}  // namespace zq
