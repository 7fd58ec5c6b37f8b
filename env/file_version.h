// The four-part version embedded in an executable file.
#ifndef ZQ_ENV_FILE_VERSION_H_
#define ZQ_ENV_FILE_VERSION_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace zq {

// The error FormatFileVersion gives for an empty path.
constexpr uint32_t kErrorEmptyModulePath = 20100001;

// The four 16-bit numbers of `version`, most significant first, in decimal
// with `separator` between them: 0x00010000, 0x00000007 and '.' give
// "1.0.0.7".
std::u16string FormatVersionNumbers(const FileVersion& version, char16_t separator);

// Fills `text` with the version of the file at `module_path`, joined by
// "."; false, with `text` unchanged, when the file cannot be read or has no
// version.
bool GetFileVersionText(Platform& platform, const std::u16string& module_path, std::u16string& text);

struct FormattedVersion {
  // Empty when the file has no version.
  std::u16string text;
  // kErrorEmptyModulePath for an empty path; 0 otherwise, a file without a
  // version included.
  uint32_t error = 0;
};

// The version of the file at `module_path` joined by `separator`.
FormattedVersion FormatFileVersion(Platform& platform, const std::u16string& module_path, char16_t separator);

}  // namespace zq

#endif  // ZQ_ENV_FILE_VERSION_H_
