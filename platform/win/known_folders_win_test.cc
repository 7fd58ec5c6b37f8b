#include "platform/win/known_folders_win.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "peerid/peer_id.h"
#include "platform/platform.h"
#include "platform/win/folder_maker_win.h"
#include "platform/win/win_text.h"

namespace zq {
namespace {

std::string ProgramData() {
  wchar_t* path = nullptr;
  SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path);
  const std::string folder = WideToUtf8(path);
  CoTaskMemFree(path);
  return folder;
}

TEST(WinKnownFoldersTest, MachineWideFolders) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  WinKnownFolders folders;
  EXPECT_EQ(folders.CommonAppData(), std::optional<std::string>(ProgramData()));
  EXPECT_EQ(folders.SystemFolder(), WideToUtf8(std::wstring(system, length)));
}

// The store's folders, made by the real platform in ProgramData, are ones
// that no other user can change: else the store would never be kept there.
TEST(WinKnownFoldersTest, TheStoreFolderIsMadeInProgramData) {
  const std::unique_ptr<SystemPlatform> system = MakeSystemPlatform();
  const std::string folder = GetStoreFolder(system->platform(), true);
  EXPECT_EQ(folder, ProgramData() + "/Quorrel Network/DoravadeDev");
  WinFolderMaker maker;
  EXPECT_TRUE(maker.IsFolder(folder));
  EXPECT_FALSE(maker.OthersCanChange(ProgramData() + "/Quorrel Network"));
  EXPECT_FALSE(maker.OthersCanChange(folder));
}

}  // namespace
}  // namespace zq
