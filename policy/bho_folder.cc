#include "policy/bho_folder.h"

#include "base/path_append.h"
#include "env/app_data_folder.h"

namespace zq {

std::u16string GetBhoFolder(Platform& platform) {
  std::u16string folder;
  GetLocalLowAppDataPath(platform, folder);
  if (!PathAppend(folder, u"Quorrel Network/Quorrel/") || !PathAppend(folder, u"BHO")) return u"";
  return folder;
}

std::u16string GetBhoFilePath(Platform& platform, std::u16string_view name) {
  std::u16string path = GetBhoFolder(platform);
  if (!PathAppend(path, name)) return u"";
  return path;
}

}  // namespace zq
