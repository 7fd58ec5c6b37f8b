/*
 * Tests the path helpers and MakeReportFolder. RootLength and UseBackslashes are checked on plain
 * strings. MakeReportFolder is checked three ways. First it runs against FakeDisk, a file system
 * in memory reached through the global `disk`, which records every make attempt so that the exact
 * list of attempts can be compared. Then it runs on the real disk in a scratch folder. Last, and
 * only under Wine, it runs on a share that Wine maps to a folder in its prefix.
 */
#include "bug_handler/win/report_folder_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bug_handler/win/scratch_folder_win.h"

namespace zq {
namespace {

TEST(ReportFolderWinTest, RootsAreTheDriveTheShareOrTheirLongForms) {
  struct {
    const wchar_t* path;
    const wchar_t* root;
  } const cases[] = {
      {L"C:\\Users\\me\\", L"C:\\"},
      {L"c:/Users/me/", L"c:/"},
      {L"\\\\server\\share\\Temp\\", L"\\\\server\\share\\"},
      {L"\\\\server\\share", L"\\\\server\\share"},
      {L"\\\\server", L"\\\\server"},
      {L"\\\\?\\C:\\Temp\\", L"\\\\?\\C:\\"},
      {L"\\\\.\\C:\\Temp\\", L"\\\\.\\C:\\"},
      {L"\\\\?\\UNC\\server\\share\\Temp\\", L"\\\\?\\UNC\\server\\share\\"},
      {L"\\\\?\\unc\\server\\share\\", L"\\\\?\\unc\\server\\share\\"},
      {L"\\\\?\\Volume{0}\\Temp\\", L"\\\\?\\Volume{0}\\"},
      {L"Temp\\", L""},
  };
  for (const auto& c : cases) {
    const std::wstring path = c.path;
    // Compares the first RootLength units with the expected root. A share with nothing after its
    // name, such as "\\server\share", is a root as a whole, and a relative path has no root.
    EXPECT_EQ(path.substr(0, RootLength(c.path)), c.root) << std::string(path.begin(), path.end());
  }
}

TEST(ReportFolderWinTest, UseBackslashesLeavesNoSlash) {
  wchar_t path[] = L"C:\\Users\\me\\AppData\\Local\\Temp/Quorrel Network/zq_ext_chrome/";
  UseBackslashes(path);
  EXPECT_EQ(std::wstring(path), L"C:\\Users\\me\\AppData\\Local\\Temp\\Quorrel Network\\zq_ext_chrome\\");
}

// A file system in memory: its folders, its files, and the folders whose
// making is refused whether they are there or not (a drive root, a share,
// a protected folder). Every attempt to make a folder is recorded.
struct FakeDisk {
  std::set<std::wstring> folders;
  std::set<std::wstring> files;
  std::set<std::wstring> refused;
  std::vector<std::wstring> attempts;
};
// FolderCalls holds plain function pointers with no context, so the fakes reach each case's disk
// through this global, which is set before each case and cleared after it.
FakeDisk* disk = nullptr;

std::wstring ParentOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? L"" : path.substr(0, separator);
}

// As GetFileAttributesW, with or without a separator at the end.
bool FakeIsFolder(const wchar_t* path) {
  std::wstring name = path;
  // The size check keeps a drive root such as "C:\" whole, so that it does not become "C:".
  if (name.size() > 3 && (name.back() == L'\\' || name.back() == L'/')) name.pop_back();
  return disk->folders.count(name) != 0;
}

bool FakeMake(const wchar_t* path) {
  disk->attempts.push_back(path);
  if (disk->refused.count(path) != 0 || disk->folders.count(path) != 0 || disk->files.count(path) != 0 ||
      disk->folders.count(ParentOf(path)) == 0) {
    return false;
  }
  disk->folders.insert(path);
  return true;
}

// Roots listed in `refused` never appear in `attempts`, which shows that roots are not made. In
// a_parent_is_a_file the walk stops at "C:\Temp\zq", a file, so "reports" is never tried. In
// an_unreachable_share the single attempt below the root fails and no folder is there.
TEST(ReportFolderWinTest, MakesWhatIsMissingBelowTheRootAndTakesFoldersThatRefuse) {
  struct {
    const char* name;
    const wchar_t* path;
    std::set<std::wstring> folders;
    std::set<std::wstring> files;
    std::set<std::wstring> refused;
    bool made;
    std::vector<std::wstring> attempts;
  } const cases[] = {
      {"drive",
       L"C:\\Temp\\Q\\zq\\",
       {L"C:\\", L"C:\\Temp"},
       {},
       {L"C:\\", L"C:"},
       true,
       {L"C:\\Temp", L"C:\\Temp\\Q", L"C:\\Temp\\Q\\zq"}},
      {"forward_slashes", L"C:/Temp/zq/", {L"C:\\", L"C:/Temp"}, {}, {}, true, {L"C:/Temp", L"C:/Temp/zq"}},
      {"share",
       L"\\\\server\\share\\Temp\\zq\\",
       {L"\\\\server\\share", L"\\\\server\\share\\Temp"},
       {},
       {L"\\\\server", L"\\\\server\\share"},
       true,
       {L"\\\\server\\share\\Temp", L"\\\\server\\share\\Temp\\zq"}},
      {"long_drive",
       L"\\\\?\\C:\\Temp\\zq\\",
       {L"\\\\?\\C:", L"\\\\?\\C:\\Temp"},
       {},
       {L"\\\\?", L"\\\\?\\C:"},
       true,
       {L"\\\\?\\C:\\Temp", L"\\\\?\\C:\\Temp\\zq"}},
      {"long_share",
       L"\\\\?\\UNC\\server\\share\\zq\\",
       {L"\\\\?\\UNC\\server\\share"},
       {},
       {L"\\\\?", L"\\\\?\\UNC", L"\\\\?\\UNC\\server", L"\\\\?\\UNC\\server\\share"},
       true,
       {L"\\\\?\\UNC\\server\\share\\zq"}},
      {"a_protected_parent_that_is_there",
       L"C:\\Users\\me\\Temp\\zq\\",
       {L"C:", L"C:\\Users", L"C:\\Users\\me", L"C:\\Users\\me\\Temp"},
       {},
       {L"C:\\Users"},
       true,
       {L"C:\\Users", L"C:\\Users\\me", L"C:\\Users\\me\\Temp", L"C:\\Users\\me\\Temp\\zq"}},
      {"already_there",
       L"C:\\Temp\\zq\\",
       {L"C:", L"C:\\Temp", L"C:\\Temp\\zq"},
       {},
       {},
       true,
       {L"C:\\Temp", L"C:\\Temp\\zq"}},
      {"a_parent_is_a_file",
       L"C:\\Temp\\zq\\reports\\",
       {L"C:", L"C:\\Temp"},
       {L"C:\\Temp\\zq"},
       {},
       false,
       {L"C:\\Temp", L"C:\\Temp\\zq"}},
      {"the_folder_is_a_file",
       L"C:\\Temp\\zq\\",
       {L"C:", L"C:\\Temp"},
       {L"C:\\Temp\\zq"},
       {},
       false,
       {L"C:\\Temp", L"C:\\Temp\\zq"}},
      {"a_refused_parent_that_is_not_there",
       L"C:\\Users\\me\\zq\\",
       {L"C:", L"C:\\Users"},
       {},
       {L"C:\\Users\\me"},
       false,
       {L"C:\\Users", L"C:\\Users\\me"}},
      {"an_unreachable_share", L"\\\\server\\share\\zq\\", {}, {}, {}, false, {L"\\\\server\\share\\zq"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own copy of the sets, with no attempts recorded yet.
    FakeDisk fake{c.folders, c.files, c.refused, {}};
    disk = &fake;
    EXPECT_EQ(MakeReportFolder(c.path, {FakeMake, FakeIsFolder}), c.made);
    EXPECT_EQ(fake.attempts, c.attempts);
    disk = nullptr;
  }
}

// The same on the disk, in the temporary folder, in the path forms that
// Wine and Windows both have.
TEST(ReportFolderWinTest, MakesTheFolderOnDisk) {
  ScratchFolder scratch(L"zq_report_folder_");
  ASSERT_TRUE(scratch.made());
  const std::wstring file = scratch.path() + L"file";
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);
  struct {
    const char* name;
    std::wstring path;
    bool made;
  } const cases[] = {
      {"drive", scratch.path() + L"a\\b\\c\\", true},
      {"slashes", scratch.path() + L"d/e/", true},
      {"long_form", L"\\\\?\\" + scratch.path() + L"f\\g\\", true},
      {"there_already", scratch.path() + L"a\\b\\", true},
      {"below_a_file", scratch.path() + L"file\\h\\", false},
  };
  // below_a_file fails because "file" is a plain file, which can be neither made nor taken as a
  // folder; there_already needs nothing new made.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeReportFolder(c.path.c_str()), c.made);
    // The disk must agree with the result: the path is a folder exactly when true was returned.
    const DWORD attributes = GetFileAttributesW(c.path.c_str());
    EXPECT_EQ(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, c.made);
  }
  // Removed deepest first, since a folder must be empty to be removed and the scratch folder's
  // cleanup goes only one level down.
  for (const wchar_t* made : {L"a\\b\\c", L"a\\b", L"a", L"d\\e", L"d", L"f\\g", L"f"}) {
    RemoveDirectoryW((scratch.path() + made).c_str());
  }
}

// A share under Wine: Wine finds "\\server\share" in the prefix's
// dosdevices\unc\server\share, a folder there will do. Not run elsewhere.
TEST(ReportFolderWinTest, MakesTheFolderOnAShareUnderWine) {
  const char* prefix = std::getenv("WINEPREFIX");
  // Wine's ntdll exports wine_get_version and Windows' does not; the prefix must also be an
  // absolute Unix path.
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr || prefix == nullptr ||
      prefix[0] != '/') {
    GTEST_SKIP() << "a share of our own is made only under Wine";
  }
  const std::string unix_prefix = prefix;
  std::wstring unc = L"Z:" + std::wstring(unix_prefix.begin(), unix_prefix.end()) + L"\\dosdevices\\unc";
  UseBackslashes(unc.data());
  // The process ID in the server name keeps runs at the same time from using the same share.
  const std::wstring server = L"zqserver" + std::to_wstring(GetCurrentProcessId());
  const std::wstring share = unc + L"\\" + server + L"\\share";
  // Making this folder is what makes "\\server\share" exist for the calls below.
  ASSERT_TRUE(MakeReportFolder((share + L"\\").c_str()));
  for (const std::wstring& path :
       {L"\\\\" + server + L"\\share\\Temp\\zq\\", L"\\\\?\\UNC\\" + server + L"\\share\\Temp\\zq\\"}) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    EXPECT_TRUE(MakeReportFolder(path.c_str()));
    const DWORD attributes = GetFileAttributesW((share + L"\\Temp\\zq").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    // Removed after each form, so that the second form has to make Temp and zq again instead of
    // finding them there.
    RemoveDirectoryW((share + L"\\Temp\\zq").c_str());
    RemoveDirectoryW((share + L"\\Temp").c_str());
  }
  RemoveDirectoryW(share.c_str());
  RemoveDirectoryW((unc + L"\\" + server).c_str());
}

}  // namespace
}  // namespace zq
