// ZQBugHandler.dll under a faulting Windows program: the minidump and the
// text report it writes, and the reports it keeps.
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bug_handler/report_location.h"
#include "platform/win/win_text.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/win/win_fixtures.h"

namespace zq {
namespace {

struct VictimRun {
  DWORD exit_code = 259;
  std::string output;
  std::string errors;
};

// The files of `folder` (not its subfolders), each with its content.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW(WinWide(Utf8ToWide(folder + "*")).c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return files;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::string name = WideToUtf8(found.cFileName);
    files[name] = ReadFile(folder + name).value_or("(unreadable)");
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  return files;
}

void RemoveFolder(const std::string& folder) {
  for (const auto& [name, content] : Files(folder)) DeleteFileW(WinWide(Utf8ToWide(folder + name)).c_str());
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW(WinWide(Utf8ToWide(folder + "*")).c_str(), &found);
  if (listing != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") RemoveDirectoryW(WinWide(Utf8ToWide(folder + WideToUtf8(name))).c_str());
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
  }
  RemoveDirectoryW(WinWide(Utf8ToWide(folder)).c_str());
}

// Each test has a report folder of its own.
class CrashTest : public testing::Test {
 protected:
  void SetUp() override { RemoveFolder(folder_); }
  void TearDown() override {
    RemoveFolder(folder_);
    RemoveDirectoryW(WinWide(Utf8ToWide(TempFolder() + "zq-crash-test\\Quorrel Network")).c_str());
    RemoveDirectoryW(WinWide(Utf8ToWide(TempFolder() + "zq-crash-test")).c_str());
  }

  // Runs the victim, in `mode` (crash_victim_win.cc), to its end with its
  // output and errors in files.
  VictimRun RunVictim(const std::string& mode = "") {
    // Names of this run only: a debugger that a failed victim started may
    // still hold the files of an earlier one.
    const std::string stem = TempFolder() + "zq-victim-" + std::to_string(GetCurrentProcessId()) + "-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string errors_path = stem + "-err.txt";
    std::vector<std::string> arguments = {host_folder_};
    if (!mode.empty()) arguments.push_back(mode);
    Program victim(SystemPath(ZQ_CRASH_VICTIM_PATH), arguments, std::nullopt, errors_path);
    EXPECT_TRUE(victim.started());
    VictimRun run;
    // The exit first: a debugger that a failed victim started may hold the
    // output open.
    run.exit_code = static_cast<DWORD>(victim.Wait().code);
    run.output = victim.ReadAll();
    run.errors = ReadFile(errors_path).value_or("");
    DeleteFileW(WinWide(Utf8ToWide(errors_path)).c_str());
    return run;
  }

  // The folder as the host gives it: its name joined with "/" onto the
  // temporary folder, in "\\".
  const std::string host_folder_ = TempFolder() + "zq-crash-test\\" + kReportFolderName + "/";
  // The same folder as reports are to name it, in "\\" only.
  const std::string folder_ = TempFolder() + "zq-crash-test\\Quorrel Network\\zq_ext_chrome\\";
};

TEST_F(CrashTest, AnAccessViolationLeavesADumpAndAReport) {
  const VictimRun run = RunVictim();
  EXPECT_EQ(run.output, "set-up: 0 0 0 0\r\n");
  EXPECT_EQ(run.exit_code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  const std::map<std::string, std::string> files = Files(folder_);
  ASSERT_EQ(files.size(), 2u) << run.errors;
  const std::string dump_name = files.begin()->first;
  const std::string report_name = std::next(files.begin())->first;
  ASSERT_TRUE(std::regex_match(dump_name, std::regex(R"(zq_ext_chrome-\d{8}-\d{6}-\d+\.dmp)"))) << dump_name;
  EXPECT_EQ(report_name, dump_name.substr(0, dump_name.size() - 4) + ".txt") << "one name for both";

  const std::string& dump = files.at(dump_name);
  EXPECT_EQ(dump.substr(0, 4), "MDMP");
  const std::string& report = files.at(report_name);
  for (const char* line : {"application: zq_ext_chrome 1.0.0.7 (native messaging host)\r\n",
                           "peer id: 0123456789ABCDEF\r\n", "exception: 0xC0000005 at ", "access: write 0x00000000\r\n",
                           "crash_victim_win.exe + 0x"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << " not in\n" << report;
  }
  EXPECT_EQ(run.errors, "crash report written to " + folder_ + report_name + "\r\n")
      << "the folder in backslashes only";
}

// The dump allocates and walks the modules under the loader lock: with
// either lock held by another thread, the text report must be on disk
// before the dump starts, and the dump follows once the lock is free.
TEST_F(CrashTest, TheTextReportIsCompleteBeforeTheDumpWhileALockIsHeld) {
  for (const char* lock : {"loader-lock", "heap-lock"}) {
    SCOPED_TRACE(lock);
    RemoveFolder(folder_);
    const VictimRun run = RunVictim(lock);
    EXPECT_EQ(run.output, "set-up: 0 0 0 0\r\ntext report before the dump: yes\r\n");
    EXPECT_EQ(run.exit_code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    const std::map<std::string, std::string> files = Files(folder_);
    ASSERT_EQ(files.size(), 2u) << run.errors;
    EXPECT_EQ(files.begin()->second.substr(0, 4), "MDMP");
    const std::string& report = std::next(files.begin())->second;
    for (const char* line : {"exception: 0xC0000005 at ", "crash_victim_win.exe + 0x"}) {
      EXPECT_NE(report.find(line), std::string::npos) << line << " not in\n" << report;
    }
    EXPECT_NE(run.errors.find("crash report written to " + folder_), std::string::npos) << run.errors;
  }
}

// After a stack overflow Windows leaves the thread a page or two for its
// handler unless more was kept back; the library keeps it on the thread
// that sets it up.
TEST_F(CrashTest, AStackOverflowOfTheMainThreadLeavesAReport) {
  const VictimRun run = RunVictim("stack-overflow");
  std::smatch kept;
  ASSERT_TRUE(std::regex_match(run.output, kept, std::regex("set-up: 0 0 0 0\r\nstack kept for the handler: (\\d+)\r\n")))
      << run.output;
  // Wine leaves the handler enough even without: what is kept is checked.
  EXPECT_GE(std::stoul(kept[1]), 64u * 1024) << "the report needs more than the page or two Windows leaves";
  EXPECT_EQ(run.exit_code, static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW));
  const std::map<std::string, std::string> files = Files(folder_);
  ASSERT_EQ(files.size(), 2u) << run.errors;
  const std::string& report = std::next(files.begin())->second;
  for (const char* line : {"exception: 0xC00000FD at ", "crash_victim_win.exe + 0x"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << " not in\n" << report;
  }
  EXPECT_EQ(files.begin()->second.substr(0, 4), "MDMP");
}

TEST_F(CrashTest, KeepsTheNewestTenReportsAndNothingElseIsTouched) {
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, WinWide(Utf8ToWide(folder_)).c_str(), nullptr), ERROR_SUCCESS);
  // Twelve old reports: a dump with its text report, or either alone.
  std::map<std::string, std::string> planted;
  for (int i = 0; i < 12; ++i) {
    const std::string base = "zq_ext_chrome-20200101-0000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "-4242";
    if (i % 3 != 2) planted[base + ".txt"] = "report " + std::to_string(i);
    if (i % 3 != 0) planted[base + ".dmp"] = "MDMP " + std::to_string(i);
  }
  const std::map<std::string, std::string> foreign = {
      {"notes.txt", "mine"},
      {"other_app-20200101-000000-1.txt", "another program's"},
      {"ZQ_EXT_CHROME-20200101-000000-1.txt", "the name in other letters"},
      {"zq_ext_chrome-20200101-000000-1.txt.bak", "a copy"},
      {"zq_ext_chrome-2020-01-01.txt", "not a report name"},
      {"zq_ext_chrome-20200101-000000-.dmp", "no pid"},
  };
  for (const auto& [name, content] : planted) WriteFile(folder_ + name, content);
  for (const auto& [name, content] : foreign) WriteFile(folder_ + name, content);
  const std::string look_alike_folder = folder_ + "zq_ext_chrome-20190101-000000-1.txt";
  ASSERT_TRUE(CreateDirectoryW(WinWide(Utf8ToWide(look_alike_folder)).c_str(), nullptr));

  const VictimRun run = RunVictim();
  EXPECT_EQ(run.exit_code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));

  // The three oldest reports go: the new one and the nine newest stay.
  std::map<std::string, std::string> expected = foreign;
  for (const auto& [name, content] : planted) {
    if (name.compare(0, 28, "zq_ext_chrome-20200101-00000") != 0 || name[28] > '2') expected[name] = content;
  }
  std::map<std::string, std::string> left = Files(folder_);
  size_t new_files = 0;
  for (auto it = left.begin(); it != left.end();) {
    if (it->first.compare(0, 18, "zq_ext_chrome-2020") != 0 &&
        std::regex_match(it->first, std::regex(R"(zq_ext_chrome-\d{8}-\d{6}-\d+\.(dmp|txt))"))) {
      ++new_files;
      it = left.erase(it);
    } else {
      ++it;
    }
  }
  EXPECT_EQ(new_files, 2u) << "the new dump and its report";
  EXPECT_EQ(left, expected);
  const DWORD attributes = GetFileAttributesW(WinWide(Utf8ToWide(look_alike_folder)).c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      << "a folder with a report's name is no report";
}

}  // namespace
}  // namespace zq
