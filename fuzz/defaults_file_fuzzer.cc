// The setup program's defaults file. Whatever it accepts gives valid IDs,
// each once, fills only the lists the command line left empty, and written
// back as a defaults file reads to the same IDs; a refusal names the file.
// Input: one byte (bit 0: the command line named a Chromium extension, bit
// 1: a Firefox add-on), then the file's content.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/memory/memory_platform.h"
#include "setup/manifest.h"
#include "setup/setup_options.h"

namespace zq {
namespace {

constexpr char kPath[] = "/opt/zq/zq_ext_chrome.defaults";
constexpr char kGivenExtension[] = "abcdefghijklmnopabcdefghijklmnop";
constexpr char kGivenAddon[] = "given@example.org";

template <typename T>
bool Unique(const std::vector<T>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (std::find(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, list.end(), list[i]) != list.end()) return false;
  }
  return true;
}

std::string DefaultsText(const SetupOptions& options) {
  std::string text = "# written back\n";
  for (const std::string& id : options.chrome_extensions) text += "chrome-extension = " + id + "\n";
  for (const std::string& id : options.firefox_addons) text += "firefox-addon=" + id + "\r\n";
  return text;
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  if (size == 0) return 0;
  SetupOptions given;
  if (data[0] & 1) given.chrome_extensions = {kGivenExtension};
  if (data[0] & 2) given.firefox_addons = {kGivenAddon};
  MemoryFiles files;
  files.contents()[kPath] = std::string(InputText(data + 1, size - 1));

  SetupOptions options = given;
  const Status status = ApplyDefaultsFile(files, kPath, options);
  if (!status.ok()) {
    Require(status.message().rfind(kPath, 0) == 0, "a refusal names the file");
    return 0;
  }
  if (!given.chrome_extensions.empty()) {
    Require(options.chrome_extensions == given.chrome_extensions, "Chromium IDs given on the command line are kept");
  }
  if (!given.firefox_addons.empty()) {
    Require(options.firefox_addons == given.firefox_addons, "Firefox IDs given on the command line are kept");
  }
  Require(std::all_of(options.chrome_extensions.begin(), options.chrome_extensions.end(), IsChromeExtensionId),
          "Chromium extension IDs are valid");
  Require(std::all_of(options.firefox_addons.begin(), options.firefox_addons.end(), IsFirefoxAddonId),
          "Firefox add-on IDs are valid");
  Require(Unique(options.chrome_extensions) && Unique(options.firefox_addons), "IDs are kept once");

  files.contents()[kPath] = DefaultsText(options);
  SetupOptions again;
  Require(ApplyDefaultsFile(files, kPath, again).ok(), "IDs written back are accepted");
  Require(again.chrome_extensions == options.chrome_extensions && again.firefox_addons == options.firefox_addons,
          "IDs written back read the same");
  return 0;
}
