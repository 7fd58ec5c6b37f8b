#include "bug_handler/win/report_file_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bug_handler/fixed_text.h"
#include "bug_handler/report_name.h"

namespace zq {
namespace {

constexpr char kPrefix[] = "zq_ext_chrome";
constexpr CivilTime kTime = {2026, 12, 13, 3, 17, 0};
constexpr uint64_t kPid = 4242;

// The stem of attempt `n` (0: the plain stem).
std::wstring StemOf(unsigned n) {
  FixedTextBuffer<256> stem;
  EXPECT_TRUE(FormatReportStem(stem, kPrefix, kTime, kPid, n));
  const std::string text = stem.c_str();
  return std::wstring(text.begin(), text.end());
}

// What takes the stem of attempt `n`: an earlier text report, an earlier
// dump alone, or a folder of a text report's name, in turn.
enum class Taker { kText, kDump, kFolder };
Taker TakerOf(unsigned n) { return static_cast<Taker>(n % 3); }

// A folder of its own in the temporary folder, removed with what is in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp) + L"zq_report_file_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(next_++) + L"\\";
    made_ = CreateDirectoryW(path_.c_str(), nullptr) != 0;
  }
  ~ScratchFolder() {
    for (const std::wstring& name : Names()) {
      const std::wstring path = path_ + name;
      if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
    }
    RemoveDirectoryW(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return made_; }
  const std::wstring& path() const { return path_; }

  void Take(unsigned n) const {
    const std::wstring stem = path_ + StemOf(n);
    if (TakerOf(n) == Taker::kFolder) {
      CreateDirectoryW((stem + L".txt").c_str(), nullptr);
      return;
    }
    const std::wstring path = stem + (TakerOf(n) == Taker::kText ? L".txt" : L".dmp");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, "earlier", 7, &written, nullptr);
    CloseHandle(file);
  }

  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW((path_ + L"*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    std::sort(names.begin(), names.end());
    return names;
  }

  uint64_t SizeOf(const std::wstring& name) const {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW((path_ + name).c_str(), GetFileExInfoStandard, &data)) return UINT64_MAX;
    return data.nFileSizeLow;
  }

 private:
  static inline int next_ = 0;
  std::wstring path_;
  bool made_ = false;
};

TEST(ReportFileWinTest, TakesTheFirstStemWithNeitherFile) {
  struct {
    const char* name;
    unsigned taken;  // the stems of attempts 0 up to this one exclusive are taken
    int expected;    // the attempt whose stem is used; -1 for none
  } const cases[] = {
      {"free", 0, 0},
      {"text_report_there", 1, 1},
      {"a_dump_alone_takes_its_stem_too", 2, 2},
      {"three_taken", 3, 3},
      {"all_but_the_last_taken", kMaxReportStemNumber, kMaxReportStemNumber},
      {"every_stem_taken", kMaxReportStemNumber + 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    ASSERT_TRUE(folder.made());
    for (unsigned n = 0; n < c.taken; ++n) folder.Take(n);
    const std::vector<std::wstring> before = folder.Names();

    wchar_t text_path[2048];
    ReportFiles files;
    const bool made = CreateReportFiles(folder.path().c_str(), kPrefix, kTime, kPid, text_path,
                                        sizeof text_path / sizeof text_path[0], files);
    if (c.expected < 0) {
      EXPECT_FALSE(made);
      EXPECT_EQ(folder.Names(), before) << "nothing made";
      continue;
    }
    ASSERT_TRUE(made);
    const std::wstring stem = StemOf(static_cast<unsigned>(c.expected));
    EXPECT_EQ(std::wstring(text_path), folder.path() + stem + L".txt");
    ASSERT_NE(files.text, INVALID_HANDLE_VALUE);
    ASSERT_NE(files.dump, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(files.text, "new", 3, &written, nullptr);
    CloseHandle(files.text);
    CloseHandle(files.dump);

    std::vector<std::wstring> expected = before;
    expected.push_back(stem + L".dmp");
    expected.push_back(stem + L".txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected) << "the new report and what was there, no more";
    EXPECT_EQ(folder.SizeOf(stem + L".txt"), 3u);
    for (unsigned n = 0; n < c.taken; ++n) {
      if (TakerOf(n) != Taker::kFolder) {
        EXPECT_EQ(folder.SizeOf(StemOf(n) + (TakerOf(n) == Taker::kText ? L".txt" : L".dmp")), 7u) << n;
      }
    }
  }
}

TEST(ReportFileWinTest, FailsWhenThePathDoesNotFit) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.made());
  wchar_t small[16];
  ReportFiles files;
  EXPECT_FALSE(CreateReportFiles(folder.path().c_str(), kPrefix, kTime, kPid, small, 16, files));
  EXPECT_EQ(files.text, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace zq
