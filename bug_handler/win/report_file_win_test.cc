/*
 * Tests CreateReportFiles on a scratch folder in which the stems of the first attempts are already
 * taken. StemOf formats each attempt's stem with the same FormatReportStem call, and Take fills
 * that stem with one of three occupants in turn. The table test checks which stem the new pair
 * gets. It also checks that the folder then holds exactly what was there plus the new .txt and
 * .dmp, and that every earlier file still holds its seven bytes. The last test checks that a path
 * buffer too small leaves nothing made.
 */
#include "bug_handler/win/report_file_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bug_handler/fixed_text.h"
#include "bug_handler/report_name.h"
#include "bug_handler/win/scratch_folder_win.h"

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
// Cycles the occupants by attempt: 0 a text report, 1 a dump alone, 2 a folder, then a text report
// again, so attempt 4 gives 4 % 3 = 1, a dump.
Taker TakerOf(unsigned n) { return static_cast<Taker>(n % 3); }

// Takes the stem of attempt `n` in `folder`.
void Take(const ScratchFolder& folder, unsigned n) {
  const std::wstring stem = folder.path() + StemOf(n);
  if (TakerOf(n) == Taker::kFolder) {
    // Only the folder is made and nothing is written in it, so the size check at the end passes
    // over such stems.
    CreateDirectoryW((stem + L".txt").c_str(), nullptr);
    return;
  }
  const std::wstring path = stem + (TakerOf(n) == Taker::kText ? L".txt" : L".dmp");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  // Seven bytes, so a size of 7 afterwards shows that CreateReportFiles neither truncated nor
  // replaced this file.
  WriteFile(file, "earlier", 7, &written, nullptr);
  CloseHandle(file);
}

uint64_t SizeOf(const ScratchFolder& folder, const std::wstring& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A missing name yields UINT64_MAX, which no expected size matches; only the low word is read,
  // which is enough for files of a few bytes.
  if (!GetFileAttributesExW((folder.path() + name).c_str(), GetFileExInfoStandard, &data)) return UINT64_MAX;
  return data.nFileSizeLow;
}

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
    ScratchFolder folder(L"zq_report_file_");
    ASSERT_TRUE(folder.made());
    for (unsigned n = 0; n < c.taken; ++n) Take(folder, n);
    const std::vector<std::wstring> before = folder.Names();

    wchar_t text_path[2048];
    ReportFiles files;
    HANDLE handle = OpenReportFolder(folder.path().c_str());
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const bool made = CreateReportFiles(handle, folder.path().c_str(), kPrefix, kTime, kPid, text_path,
                                        sizeof text_path / sizeof text_path[0], files);
    CloseHandle(handle);
    // every_stem_taken plants attempts 0 to 99, the plain stem and all 99 numbered ones, so no
    // stem is left.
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
    // These three bytes are checked below, which shows that the returned handle is the file at
    // `text_path`.
    WriteFile(files.text, "new", 3, &written, nullptr);
    CloseHandle(files.text);
    CloseHandle(files.dump);

    std::vector<std::wstring> expected = before;
    expected.push_back(stem + L".dmp");
    expected.push_back(stem + L".txt");
    // Names() sorts, so the expected list must be sorted too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected) << "the new report and what was there, no more";
    EXPECT_EQ(SizeOf(folder, stem + L".txt"), 3u);
    for (unsigned n = 0; n < c.taken; ++n) {
      if (TakerOf(n) != Taker::kFolder) {
        EXPECT_EQ(SizeOf(folder, StemOf(n) + (TakerOf(n) == Taker::kText ? L".txt" : L".dmp")), 7u) << n;
      }
    }
  }
}

TEST(ReportFileWinTest, FailsWhenThePathDoesNotFit) {
  ScratchFolder folder(L"zq_report_file_");
  ASSERT_TRUE(folder.made());
  wchar_t small[16];
  ReportFiles files;
  HANDLE handle = OpenReportFolder(folder.path().c_str());
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // The folder path alone is longer than 16 units, since the scratch folder's prefix already has
  // 15, so no report path fits.
  EXPECT_FALSE(CreateReportFiles(handle, folder.path().c_str(), kPrefix, kTime, kPid, small, 16, files));
  CloseHandle(handle);
  EXPECT_EQ(files.text, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace zq
