// The setup program's command-line options. Whatever is accepted is within
// what the command allows, holds valid IDs and browsers once each, and
// written back as arguments parses to the same options.
// Input: one byte (bits 0-2 the option sets allowed, bit 3 Windows paths),
// then the arguments, separated by NUL bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "setup/manifest.h"
#include "setup/setup_options.h"

namespace zq {
namespace {

// Each element is compared only against the elements after it, so the first repeat returns false.
// Empty and one-element lists count as unique. Browsers are compared as pointers, so two entries
// match only when they point to the same Browser.
template <typename T>
bool Unique(const std::vector<T>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (std::find(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, list.end(), list[i]) != list.end()) return false;
  }
  return true;
}

// The arguments that give `options`, in a fixed order.
std::vector<std::string> ArgumentsOf(const SetupOptions& options) {
  // Arguments are emitted in a fixed order: --system, --host, Chromium IDs, Firefox IDs, browsers.
  // An empty host emits no --host. For example, system set with one Chromium ID gives {"--system",
  // "--chrome-extension", id}.
  std::vector<std::string> arguments;
  if (options.system) arguments.push_back("--system");
  if (!options.host.empty()) arguments.insert(arguments.end(), {"--host", options.host});
  for (const std::string& id : options.chrome_extensions) arguments.insert(arguments.end(), {"--chrome-extension", id});
  for (const std::string& id : options.firefox_addons) arguments.insert(arguments.end(), {"--firefox-addon", id});
  for (const Browser* browser : options.browsers) arguments.insert(arguments.end(), {"--browser", browser->name});
  return arguments;
}

// The lists are compared in order, so the round trip holds only if the parser keeps IDs and
// browsers in the order their arguments came.
bool SameOptions(const SetupOptions& a, const SetupOptions& b) {
  return a.system == b.system && a.host == b.host && a.chrome_extensions == b.chrome_extensions &&
         a.firefox_addons == b.firefox_addons && a.browsers == b.browsers;
}

// The first three checks tie each accepted option to its set in `allowed`. The rest hold whatever
// was allowed.
void CheckAccepted(const SetupOptions& options, int allowed, PathStyle style) {
  Require(!options.system || (allowed & kSystemOption), "--system only where allowed");
  Require(options.browsers.empty() || (allowed & kBrowserOption), "--browser only where allowed");
  Require((options.host.empty() && options.chrome_extensions.empty() && options.firefox_addons.empty()) ||
              (allowed & kInstallOptions),
          "install options only where allowed");
  Require(options.host.empty() || IsAbsolutePath(options.host, style), "the host is an absolute path");
  Require(std::all_of(options.chrome_extensions.begin(), options.chrome_extensions.end(), IsChromeExtensionId),
          "Chromium extension IDs are valid");
  Require(std::all_of(options.firefox_addons.begin(), options.firefox_addons.end(), IsFirefoxAddonId),
          "Firefox add-on IDs are valid");
  // A null entry would be a browser name the parser did not recognise.
  Require(std::none_of(options.browsers.begin(), options.browsers.end(), [](const Browser* b) { return !b; }),
          "browsers are known ones");
  Require(Unique(options.chrome_extensions) && Unique(options.firefox_addons) && Unique(options.browsers),
          "IDs and browsers are kept once");
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  if (size == 0) return 0;
  // Only the bits of the three option sets survive the mask. Bit 3 separately picks the path
  // style.
  const int allowed = data[0] & (kBrowserOption | kSystemOption | kInstallOptions);
  const PathStyle style = (data[0] & 8) ? PathStyle::kWindows : PathStyle::kPosix;
  std::vector<std::string> arguments;
  // An empty rest gives no arguments at all. A trailing NUL gives a final empty argument.
  for (const std::string_view field : AllFields(InputText(data + 1, size - 1))) arguments.emplace_back(field);

  const ParsedOptions parsed = ParseSetupOptions(arguments, allowed, style);
  // For refused input, the only property checked is that the refusal carries a message.
  if (!parsed.status.ok()) {
    Require(!parsed.status.message().empty(), "a refusal says why");
    return 0;
  }
  CheckAccepted(parsed.options, allowed, style);
  // The same `allowed` and `style` are passed again, so the written-back arguments must meet the
  // same limits as the input.
  const ParsedOptions again = ParseSetupOptions(ArgumentsOf(parsed.options), allowed, style);
  Require(again.status.ok(), "accepted options written back are accepted");
  Require(SameOptions(again.options, parsed.options), "accepted options written back parse the same");
  return 0;
}
