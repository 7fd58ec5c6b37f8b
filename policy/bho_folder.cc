#include "policy/bho_folder.h"

#include <string>

#include "base/path_append.h"
#include "base/utf16.h"
#include "env/app_data_folder.h"

namespace zq {
namespace {

// Whether another user owns a folder (or a link) below the app-data folder
// on the way to the BHO folder, or the folder such a link names ("link/."
// is that folder): the lists and switches there would be theirs to set,
// and what the host writes there theirs to read.
bool OthersOwnTheWay(FolderMaker& folders, const std::u16string& base, const std::u16string& bho) {
  const std::string way = WideToUtf8(bho);
  size_t end = WideToUtf8(base).size();  // the separator after the base
  do {
    end = way.find('/', end + 1);
    const std::string step = way.substr(0, end);
    if (folders.BelongsToOthers(step) || folders.BelongsToOthers(step + "/.")) return true;
  } while (end != std::string::npos);
  return false;
}

}  // namespace

std::u16string GetBhoFolder(Platform& platform) {
  std::u16string folder;
  GetLocalLowAppDataPath(platform, folder);
  const std::u16string base = folder;
  if (!PathAppend(folder, u"Quorrel Network/Quorrel/") || !PathAppend(folder, u"BHO")) return u"";
  if (OthersOwnTheWay(platform.folder_maker, base, folder)) return u"";
  return folder;
}

std::u16string GetBhoFilePath(Platform& platform, std::u16string_view name) {
  std::u16string path = GetBhoFolder(platform);
  if (!PathAppend(path, name)) return u"";
  return path;
}

}  // namespace zq
