// "reports" over a report folder in memory, and the folder listing of the
// in-memory files it runs on.
#include "setup/reports_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/memory/memory_platform.h"
#include "platform/test_folder_listing.h"
#include "setup/memory/memory_host_registrations.h"

namespace zq {
namespace {

// The folder the listing cases expect the command to use on the in-memory platform's default
// temporary folder.
constexpr char kFolder[] = "/tmp/Quorrel Network/zq_ext_chrome";
// Whole-name order matches time order: the stamps differ before the trailing parts ("-7", "-42-1",
// "-4242") are reached, so kMiddle (031700) sorts above kOldest (031659).
constexpr char kNewest[] = "zq_ext_chrome-20270101-000000-7.txt";
constexpr char kMiddle[] = "zq_ext_chrome-20261213-031700-42-1.txt";
constexpr char kOldest[] = "zq_ext_chrome-20261213-031659-4242.txt";

// Creates each level, so the report folder exists but is empty.
void AddFolders(MemoryPlatform& memory) {
  for (const char* folder : {"/tmp", "/tmp/Quorrel Network", kFolder}) memory.files.AddFolder(folder);
}

// Three reports, a dump beside one of them, and what is not a report: a
// note, another program's report, a folder and a file of report names.
void AddMixed(MemoryPlatform& memory) {
  AddFolders(memory);
  // Writes straight into the file map, so no folder needs making for these paths.
  std::map<std::string, std::string>& files = memory.files.contents();
  const std::string in = std::string(kFolder) + "/";
  files[in + kMiddle] = "the middle one\n";
  // CR LF line ends here test AsText, and the listed size of 25 counts both CRs.
  files[in + kNewest] = "the newest\r\nsecond line\r\n";
  files[in + kOldest] = "the oldest one\n";
  // Shares kNewest's stamp but is not a text report, so it must not appear as a fourth entry.
  files[in + "zq_ext_chrome-20270101-000000-7.dmp"] = "MDMP";
  files[in + "notes.txt"] = "not a report";
  files[in + "other-20270101-000000-7.txt"] = "another program's";
  // A file inside makes this report-like name an implied folder, which the listing skips because
  // it is not a plain file.
  files[in + "zq_ext_chrome-20280101-000000-1.txt/inside"] = "a folder of a report's name";
  // Would sort first ("2028" after "2027") if it were taken as a report, so its absence in
  // kListing shows the name check.
  files[in + "zq_ext_chrome-2028.txt"] = "a name out of pattern";
}

// The byte counts are the raw sizes: 25 for kNewest's text including its two CRs, and 15 for each
// of the other two.
const std::string kListing = std::string("Crash reports in ") + kFolder +
                             ", newest first:\n"
                             "  1  2027-01-01 00:00:00 UTC  25 bytes  zq_ext_chrome-20270101-000000-7.txt\n"
                             "  2  2026-12-13 03:17:00 UTC  15 bytes  zq_ext_chrome-20261213-031700-42-1.txt\n"
                             "  3  2026-12-13 03:16:59 UTC  15 bytes  zq_ext_chrome-20261213-031659-4242.txt\n"
                             "Print one with: zq_ext_chrome_setup reports --show N\n";
const std::string kNone = std::string("No crash reports in ") + kFolder + ".\n";
const std::string kUsage = "usage: zq_ext_chrome_setup reports [--show N]\n";

TEST(ReportsCommandTest, ListsAndShowsTheHostsTextReports) {
  // Each case gives its setup, its arguments, and the exact exit status, stdout and stderr
  // expected, with empty strings meaning nothing was printed.
  struct {
    const char* name;
    std::function<void(MemoryPlatform&)> prepare;
    std::vector<std::string> arguments;
    int status;
    std::string output;
    std::string errors;
  } const cases[] = {
      {"no_folder", [](MemoryPlatform&) {}, {}, 0, kNone, ""},
      {"empty_folder", AddFolders, {}, 0, kNone, ""},
      {"reports_and_other_files", AddMixed, {}, 0, kListing, ""},
      {"temp_folder_ending_in_slash",
       [](MemoryPlatform& memory) {
         // With a temporary folder of "/", CrashReportFolder must not double the slash.
         memory.folders.temp = "/";
         // No folder is added; the file alone makes the folder exist for the listing.
         memory.files.contents()["/Quorrel Network/zq_ext_chrome/zq_ext_chrome-20270101-000000-7.txt"] = "1";
       },
       {},
       0,
       "Crash reports in /Quorrel Network/zq_ext_chrome, newest first:\n"
       "  1  2027-01-01 00:00:00 UTC  1 bytes  zq_ext_chrome-20270101-000000-7.txt\n"
       "Print one with: zq_ext_chrome_setup reports --show N\n",
       ""},
      {"unreadable_folder",
       [](MemoryPlatform& memory) { memory.files.unreadable.insert(kFolder); },
       {},
       1,
       "",
       std::string("zq_ext_chrome_setup: cannot read ") + kFolder + ": unreadable\n"},
      {"show_newest_as_text", AddMixed, {"--show", "1"}, 0, "the newest\nsecond line\n", ""},
      {"show_with_leading_zero", AddMixed, {"--show", "03"}, 0, "the oldest one\n", ""},
      {"show_past_the_last", AddMixed, {"--show", "4"}, 1, "",
       "zq_ext_chrome_setup: there is no report 4 (there are 3)\n"},
      {"show_zero", AddMixed, {"--show", "0"}, 1, "", "zq_ext_chrome_setup: there is no report 0 (there are 3)\n"},
      {"show_far_too_large", AddMixed, {"--show", "99999999999999999999"}, 1, "",
       "zq_ext_chrome_setup: there is no report 99999999999999999999 (there are 3)\n"},
      {"show_with_none", AddFolders, {"--show", "1"}, 1, "",
       "zq_ext_chrome_setup: there is no report 1 (there are 0)\n"},
      {"show_not_a_number", AddMixed, {"--show", "x"}, 2, "", kUsage},
      {"show_negative", AddMixed, {"--show", "-1"}, 2, "", kUsage},
      {"show_without_number", AddMixed, {"--show"}, 2, "", kUsage},
      {"show_with_more_after", AddMixed, {"--show", "1", "2"}, 2, "", kUsage},
      {"unknown_option", AddMixed, {"--all"}, 2, "", kUsage},
  };
  // Every case builds a new platform, so files from one case never reach another.
  for (const auto& c : cases) {
    MemoryPlatform memory;
    // Needed only to build a SetupSystem; RunReportsCommand uses nothing but system.platform.
    MemoryHostRegistrations registrations(memory.files, memory.folder_maker);
    PipeHostProbe probe;  // never asked
    SetupSystem system{memory.platform, registrations, probe, false, {}, {}};
    c.prepare(memory);
    // Both streams are captured before the run so that even unexpected output is compared.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunReportsCommand(system, c.arguments);
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(output, c.output) << c.name;
    EXPECT_EQ(errors, c.errors) << c.name;
  }
}

// ListFolder must give only direct children. "/ab" shares the "/a" prefix but is not inside it,
// and "/a/deeper" shows up as a folder of size 0 only through the file below it. A folder that
// does not exist lists as empty with success, while a plain file or an unreadable path fails.
TEST(MemoryFilesTest, ListFolderGivesWhatIsDirectlyInside) {
  MemoryFiles files;
  files.AddFolder("/a");
  files.AddFolder("/a/empty");
  files.contents()["/a/file"] = "12345";
  files.contents()["/a/deeper/file"] = "x";
  files.contents()["/ab"] = "not inside /a";
  // "/locked" is marked unreadable without being created, and listing it must still fail.
  files.unreadable.insert("/locked");
  ExpectListings(files, {
                            {"folder",
                             "/a",
                             true,
                             {{"deeper", EntryKind::kFolder, 0},
                              {"empty", EntryKind::kFolder, 0},
                              {"file", EntryKind::kFile, 5}}},
                            {"implied_folder", "/a/deeper", true, {{"file", EntryKind::kFile, 1}}},
                            {"empty_folder", "/a/empty", true, {}},
                            {"nothing_there", "/none", true, {}},
                            {"a_file", "/a/file", false, {}},
                            {"unreadable", "/locked", false, {}},
                        });
}

}  // namespace
}  // namespace zq
