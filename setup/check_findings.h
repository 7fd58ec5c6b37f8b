// The lines "check" prints, on every system: one heading per browser, then
// one tagged line per finding, and the findings on a manifest's fields and
// on the host's answer, which do not depend on where the manifest was
// found. Writes to stdout; not thread-safe.
#ifndef ZQ_SETUP_CHECK_FINDINGS_H_
#define ZQ_SETUP_CHECK_FINDINGS_H_

#include <string>
#include <vector>

#include "setup/browsers.h"
#include "setup/host_probe.h"
#include "setup/manifest.h"

namespace zq {

enum class Level { kOk, kNote, kWarning, kFailure };

class Findings {
 public:
  // `colour`: tags are painted with terminal escapes.
  explicit Findings(bool colour) : colour_(colour) {}

  void Heading(const std::string& text);
  void Add(Level level, const std::string& text);

 private:
  bool colour_;
};

std::string Quoted(const std::string& text);

// Adds the findings on the manifest's name, type, description and
// allow-list (not its host path, which each system checks in its own way).
// `asked_by` names what asks for the host's name ("the file name"). True
// when all of them are as a browser of `family` requires.
bool ReportManifestFields(Findings& findings, BrowserFamily family, const ManifestReview& review,
                          const char* asked_by);

// Adds the line on the host's answer to "GetQuorrelInfo".
void ReportHostAnswer(Findings& findings, const HostAnswer& answer);

// The arguments a browser of `family` starts the host with: the caller's
// origin, or the manifest's path and the add-on ID.
std::vector<std::string> BrowserArguments(BrowserFamily family, const std::string& manifest,
                                          const std::vector<std::string>& ids);

}  // namespace zq

#endif  // ZQ_SETUP_CHECK_FINDINGS_H_
