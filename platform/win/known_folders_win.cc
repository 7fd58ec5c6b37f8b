/*
 * Resolves the folders the program keeps data in. Shell known folders come from
 * SHGetKnownFolderPath, the temporary and system folders from their Win32 calls, and the
 * machine-wide prefix from the QUORREL_SYSROOT environment variable. Every result is converted to
 * UTF-8. A failure gives nullopt or an empty string, except in TempFolder, which falls back to a
 * fixed path.
 */
#include "platform/win/known_folders_win.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win/folder_maker_win.h"
#include "platform/win/win_text.h"

namespace zq {

namespace {

std::optional<std::string> KnownFolder(REFKNOWNFOLDERID id, DWORD flags) {
  wchar_t* path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, flags, nullptr, &path);
  std::optional<std::string> folder;
  // An empty path counts as no folder. The path is freed on every outcome, and CoTaskMemFree
  // accepts null.
  if (SUCCEEDED(result) && path != nullptr && path[0] != L'\0') folder = WideToUtf8(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<std::string> WinKnownFolders::LocalAppDataLow() { return KnownFolder(FOLDERID_LocalAppDataLow, 0); }

std::optional<std::string> WinKnownFolders::UserConfig() { return KnownFolder(FOLDERID_RoamingAppData, 0); }

std::string WinKnownFolders::TempFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  std::wstring folder(path, length > 0 && length <= MAX_PATH ? length : 0);
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder.empty() ? "C:\\Windows\\Temp" : WideToUtf8(folder);
}

std::string WinKnownFolders::SystemRoot() {
  wchar_t value[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"QUORREL_SYSROOT", value, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  return WideToUtf8(std::wstring(value, length));
}

std::optional<std::string> WinKnownFolders::CommonAppData() {
  if (std::optional<std::string> folder = KnownFolder(FOLDERID_ProgramData, KF_FLAG_CREATE)) return folder;
  // Where the shell gives none, a temporary folder stands in; one that other
  // users can change would let them choose this machine's ID.
  static constexpr char kFallback[] = "c:\\windows\\temp";
  WinFolderMaker folders;
  if (folders.IsFolder(kFallback) && !folders.OthersCanChange(kFallback)) return kFallback;
  return std::nullopt;
}

std::string WinKnownFolders::SystemFolder() {
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  return WideToUtf8(std::wstring(path, length));
}

}  // namespace zq
