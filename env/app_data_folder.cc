/*
 * Reads the LocalLow folder from the platform as UTF-8, and keeps its UTF-16 form only when it is
 * shorter than kMaxPath units.
 */
#include "env/app_data_folder.h"

#include "base/path_append.h"
#include "base/utf16.h"

namespace zq {

bool GetLocalLowAppDataPath(Platform& platform, std::u16string& path) {
  path.clear();
  const std::optional<std::string> folder = platform.folders.LocalAppDataLow();
  if (!folder) return true;
  std::u16string wide = Utf8ToWide(*folder);
  if (wide.size() < kMaxPath) path = std::move(wide);
  return true;
}

}  // namespace zq
