/*
 * Plants files named like reports of "app", along with other names, in a scratch folder, prunes to
 * 3 and checks the exact names left. Five of the files are reports of "app": the 031700-9-1 text,
 * the 031700-9 pair, the 20261214 dump, the 20200101 pair and the 20200102 text. The two oldest by
 * stamp are removed and nothing else changes.
 */
#include "bug_handler/win/report_pruner_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bug_handler/win/scratch_folder_win.h"

namespace zq {
namespace {

void Plant(const ScratchFolder& folder, const std::wstring& name) {
  const std::wstring path = folder.path() + name;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << std::string(name.begin(), name.end());
  CloseHandle(file);
}

TEST(ReportPrunerWinTest, KeepsTheNewestReportsAndNothingElseIsTouched) {
  ScratchFolder folder(L"zq_pruner_");
  ASSERT_TRUE(folder.made());
  const std::wstring kept[] = {
      L"app-20261213-031700-9-1.txt",  // taken name, still one report
      L"app-20261213-031700-9.dmp",    // dump and text report: one report
      L"app-20261213-031700-9.txt",
      L"app-20261214-000000-1.dmp",  // a dump alone
      L"app.txt",
      L"app-20200101-000000-1.log",
      L"other-20200101-000000-1.txt",
  };
  const std::wstring removed[] = {L"app-20200101-000000-1.dmp", L"app-20200101-000000-1.txt",
                                  L"app-20200102-000000-2.txt"};
  for (const std::wstring& name : kept) Plant(folder, name);
  for (const std::wstring& name : removed) Plant(folder, name);
  // This name is older than every report, so if a folder were counted it would be removed first.
  ASSERT_TRUE(CreateDirectoryW((folder.path() + L"app-20100101-000000-1.txt").c_str(), nullptr));

  PruneReports(folder.path().c_str(), "app", 3);

  std::vector<std::wstring> expected(std::begin(kept), std::end(kept));
  expected.push_back(L"app-20100101-000000-1.txt");  // a folder is no report
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Names(), expected);
}

}  // namespace
}  // namespace zq
