#include "platform/win/folder_maker_win.h"

#include <windows.h>

#include "platform/win/win_status.h"
#include "platform/win/win_text.h"

namespace zq {

bool WinFolderMaker::IsFolder(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status WinFolderMaker::MakeFolder(const std::string& path) {
  if (path.empty()) return Status::Failed("make folder: no path");
  if (CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) return Status::Ok();
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && IsFolder(path)) return Status::Ok();
  return Win32Status(error, "make folder", path);
}

}  // namespace zq
