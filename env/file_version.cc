/*
 * Reads an executable's embedded version through the platform and renders its four 16-bit parts as
 * decimal text. ReadVersion is the one route to the platform: it refuses an empty path before any
 * read and converts the UTF-16 path to UTF-8. GetFileVersionText and FormatFileVersion both go
 * through it and then format with FormatVersionNumbers. The first reports failure by returning
 * false, and the second by an error code that is set only for an empty path.
 */
#include "env/file_version.h"

#include <optional>

#include "base/utf16.h"

namespace zq {
namespace {

std::optional<FileVersion> ReadVersion(Platform& platform, const std::u16string& module_path) {
  if (module_path.empty()) return std::nullopt;
  return platform.system.ReadFileVersion(WideToUtf8(module_path));
}

}  // namespace

std::u16string FormatVersionNumbers(const FileVersion& version, char16_t separator) {
  // Each 32-bit half holds two parts, high 16 bits first, so 0xFFFF8000 splits into 65535 and
  // 32768; the unsigned shifts and masks keep every part non-negative.
  const uint32_t numbers[4] = {version.most_significant >> 16, version.most_significant & 0xFFFF,
                               version.least_significant >> 16, version.least_significant & 0xFFFF};
  std::u16string text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += separator;
    text += Wide(std::to_string(numbers[i]));
  }
  return text;
}

bool GetFileVersionText(Platform& platform, const std::u16string& module_path, std::u16string& text) {
  const std::optional<FileVersion> version = ReadVersion(platform, module_path);
  if (!version) return false;
  text = FormatVersionNumbers(*version, u'.');
  return true;
}

FormattedVersion FormatFileVersion(Platform& platform, const std::u16string& module_path, char16_t separator) {
  // The empty path is checked here as well as in ReadVersion because only this case gets an error
  // code; a file without a version still returns error 0 with empty text.
  if (module_path.empty()) return {u"", kErrorEmptyModulePath};
  const std::optional<FileVersion> version = ReadVersion(platform, module_path);
  return {version ? FormatVersionNumbers(*version, separator) : u"", 0};
}

}  // namespace zq
