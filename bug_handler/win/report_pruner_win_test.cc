#include "bug_handler/win/report_pruner_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zq {
namespace {

class ReportPrunerWinTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    folder_ = std::wstring(temp) + L"zq_pruner_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }
  void TearDown() override {
    for (const std::wstring& name : Names()) {
      const std::wstring path = folder_ + name;
      if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
    }
    RemoveDirectoryW(folder_.c_str());
  }

  void Plant(const std::wstring& name) {
    const std::wstring path = folder_ + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << std::string(name.begin(), name.end());
    CloseHandle(file);
  }

  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW((folder_ + L"*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::wstring folder_;
};

TEST_F(ReportPrunerWinTest, KeepsTheNewestReportsAndNothingElseIsTouched) {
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
  for (const std::wstring& name : kept) Plant(name);
  for (const std::wstring& name : removed) Plant(name);
  ASSERT_TRUE(CreateDirectoryW((folder_ + L"app-20100101-000000-1.txt").c_str(), nullptr));

  PruneReports(folder_.c_str(), "app", 3);

  std::vector<std::wstring> expected(std::begin(kept), std::end(kept));
  expected.push_back(L"app-20100101-000000-1.txt");  // a folder is no report
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);
}

}  // namespace
}  // namespace zq
