#include "env/app_data_folder.h"

#include "base/path_append.h"
#include "base/utf16.h"

namespace zq {

bool GetLocalLowAppDataPath(Platform& platform, std::u16string& path) {
  path.clear();
  std::u16string folder = Utf8ToWide(platform.folders.LocalAppDataLow());
  if (folder.size() < kMaxPath) path = std::move(folder);
  return true;
}

}  // namespace zq
