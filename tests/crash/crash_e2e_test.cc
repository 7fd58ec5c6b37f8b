// Runs the crash victim with the real library in a folder tree of its own
// and reads the reports it leaves.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bug_handler/bug_handler_abi.h"
#include "bug_handler/report_name.h"
#include "tests/e2e/program_run.h"
#include "tests/crash/crash_reports.h"
#include "tests/crash/crash_victim.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

// A user id other than the test's own, given by chown to files, folders and links; making them
// needs root, so the cases that use it run only as root.
constexpr uid_t kOtherUser = 65534;


// How one victim run ended, what it printed and the text it left in its standard error file.
struct VictimRun {
  ChildExit status;
  std::string output;
  std::string errors;
};

// Runs the victim in `mode` with `extra_environment`; sends it `signal`, when
// not 0, once it is ready.
VictimRun RunVictim(const HostTree& tree, const std::string& mode, int signal = 0,
                    const std::vector<std::string>& extra_environment = {}) {
  const std::string stderr_path = tree.root() + "/victim-stderr.txt";
  // No core files from the victims.
  rlimit core;
  // Only the soft limit is lowered to 0. It is set in the test process itself, so it holds for
  // every victim started after it.
  getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &core);
  Program victim(ZQ_CRASH_VICTIM_PATH, {mode}, tree.Environment(extra_environment), stderr_path);
  EXPECT_TRUE(victim.started());
  VictimRun run;
  // The first line must be kVictimReady before the signal is sent, so it never arrives before the
  // victim is ready. That line starts run.output, and ReadAll appends the rest.
  if (signal != 0) {
    run.output = victim.ReadLine();
    EXPECT_EQ(run.output, kVictimReady);
    kill(static_cast<pid_t>(victim.pid()), signal);
  }
  run.output += victim.ReadAll();
  run.status = victim.Wait();
  run.errors = ReadFile(stderr_path).value_or("");
  return run;
}

bool DiedBy(const ChildExit& status, int signal) { return status.signal == signal; }

// A normal end: no signal and exit code 0.
bool ExitedWithZero(const ChildExit& status) { return status.signal == 0 && status.code == 0; }

// Every file below `folder` with its content, links as "-> target".
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  // Errors go to error instead of throwing, so a missing folder gives an empty map. Links are
  // recorded by their target and not followed, so what they point to is not listed.
  for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_symlink()) {
      files[it->path()] = "-> " + fs::read_symlink(it->path(), error).string();
    } else if (it->is_regular_file()) {
      files[it->path()] = ReadFile(it->path()).value_or("");
    }
  }
  return files;
}

// True when the time a report states, and the one its name holds, are the
// same second between `first` and `last`.
bool WrittenBetween(const std::string& stated, const std::string& name, time_t first, time_t last) {
  // Tries each second from first to last inclusive, formatted in UTC both as the stated time and
  // as the "-YYYYMMDD-HHMMSS-" stamp the name holds. Both must match the same second, so a run
  // spanning two seconds passes when either one matches both.
  for (time_t second = first; second <= last; ++second) {
    struct tm utc;
    gmtime_r(&second, &utc);
    char text[64], stamp[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S-", &utc);
    if (stated == text && name.find(stamp) != std::string::npos) return true;
  }
  return false;
}

TEST(CrashTest, WritesOneReportAndDiesByTheSignal) {
  const std::string test_pid = std::to_string(getpid());
  struct {
    const char* name;
    const char* mode;
    int sent;  // sent from outside once the victim is ready
    int signal;
    const char* signal_field;
    const char* function;  // a frame of the victim
    const char* cause_field;
    std::string cause;
  } const cases[] = {
      {"segv_inside", "segv", 0, SIGSEGV, "11 (SIGSEGV)", "CrashBySegv", "fault address", "0x0000000000000000"},
      {"abort_inside", "abort", 0, SIGABRT, "6 (SIGABRT)", "CrashByAbort", "code", "-6 (SI_TKILL)"},
      {"segv_from_outside", "wait", SIGSEGV, SIGSEGV, "11 (SIGSEGV)", "WaitToBeKilled", "sent by",
       "pid " + test_pid + ", uid " + std::to_string(getuid())},
  };
  // Each case gets a fresh tree, and started and ended bracket the run so that the report's time
  // can be checked against every second between them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostTree tree;
    const time_t started = time(nullptr);
    const VictimRun run = RunVictim(tree, c.mode, c.sent);
    const time_t ended = time(nullptr);
    EXPECT_TRUE(DiedBy(run.status, c.signal)) << "status " << run.status.Combined();

    const std::vector<std::string> reports = ReportNames(ReportFolder(tree));
    // Names equals ReportNames only when every entry has a report's name, so nothing else may be
    // left in the folder.
    ASSERT_EQ(Names(ReportFolder(tree)), reports) << "nothing but reports";
    ASSERT_EQ(reports.size(), 1u);
    const std::string path = ReportFolder(tree) + "/" + reports[0];
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_NE(run.errors.find("zq_ext_chrome: crashed by " + std::string(c.signal == SIGSEGV ? "SIGSEGV" : "SIGABRT") +
                              "; report written to " + path + "\n"),
              std::string::npos)
        << run.errors;

    const std::string report = ReadFile(path).value_or("");
    std::map<std::string, std::string> fields = Fields(report);
    EXPECT_EQ(fields["application"], "zq_ext_chrome");
    EXPECT_EQ(fields["description"], "native messaging host");
    EXPECT_EQ(fields["version"], "1.0.0.7");
    EXPECT_EQ(fields["peer id"], kVictimPeerId);
    const std::string victim_pid = fields["process"];
    EXPECT_EQ(fields["thread"], victim_pid + " (zq_crash_victim)");
    EXPECT_EQ(fields["signal"], c.signal_field);
    EXPECT_EQ(fields[c.cause_field], c.cause);
    // The part after the name's last '-' is the victim's pid with ".txt", the same pid the report
    // gives as its process.
    EXPECT_EQ(reports[0].substr(reports[0].rfind('-') + 1), victim_pid + ".txt");
    EXPECT_TRUE(WrittenBetween(fields["time"], reports[0], started, ended)) << fields["time"] << " " << reports[0];
    // The victim's function must appear as a frame inside the victim binary at an offset, and the
    // module list must start with an address.
    EXPECT_NE(FrameOf(report, c.function).find("/zq_crash_victim+0x"), std::string::npos) << report;
    EXPECT_NE(report.find("\nmodules:\n  0x"), std::string::npos) << report;
  }
}

TEST(CrashTest, KeepsTheNewestReportsAndTouchesNothingElse) {
  struct {
    const char* name;
    int existing;  // our reports there before, one a second from 2020-01-01 00:00:00
    const char* mode;
    int removed;  // how many of the oldest go
  } const cases[] = {
      {"crash_beside_ten", 10, "segv", 1},
      {"start_beside_twelve", 12, "run", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostTree tree;
    const std::string folder = ReportFolder(tree);
    MakeFolders(folder);
    std::vector<std::string> existing;
    for (int i = 0; i < c.existing; ++i) {
      // Names run from "…-000000-1.txt" to "…-000011-1.txt". The padding zero below 10 keeps two
      // digits, so sorted order is age order and existing is oldest first.
      existing.push_back("zq_ext_chrome-20200101-0000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "-1.txt");
      WriteFile(folder + "/" + existing.back(), "old report");
    }
    // Named as older than any report, they would be the first to go if
    // they were taken for ours.
    std::vector<std::string> not_ours = {"notes.txt", "zq_ext_chrome-latest.txt", "other-19990101-000000-1.txt",
                                         "zq_ext_chrome-19990101-000000-1.txt.bak"};
    for (const std::string& name : not_ours) WriteFile(folder + "/" + name, "not a report");
    // A folder, a link and, as root, a file of another user, each with a report's name, are made
    // apart from the plain files but must be kept as well.
    not_ours.push_back("zq_ext_chrome-19990101-000000-2.txt");
    MakeFolders(folder + "/" + not_ours.back());
    not_ours.push_back("zq_ext_chrome-19990101-000000-3.txt");
    fs::create_symlink("notes.txt", folder + "/" + not_ours.back());
    if (geteuid() == 0) {
      not_ours.push_back("zq_ext_chrome-19990101-000000-4.txt");
      WriteFile(folder + "/" + not_ours.back(), "another user's");
      ASSERT_EQ(chown((folder + "/" + not_ours.back()).c_str(), kOtherUser, kOtherUser), 0);
    }

    const VictimRun run = RunVictim(tree, c.mode);
    const bool crash = std::string(c.mode) == "segv";
    EXPECT_TRUE(crash ? DiedBy(run.status, SIGSEGV) : ExitedWithZero(run.status));
    const std::vector<std::string> names = Names(folder);
    std::vector<std::string> ours;
    for (const std::string& name : names) {
      if (std::find(not_ours.begin(), not_ours.end(), name) == not_ours.end()) ours.push_back(name);
    }
    for (const std::string& name : not_ours) {
      EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name)) << name << " is kept";
    }
    EXPECT_EQ(ReadFile(folder + "/notes.txt"), "not a report");
    // With ten old reports and a crash, one goes and ten remain; with twelve and a plain start,
    // two go and again ten remain. Either way the oldest `removed` go from existing.
    ASSERT_EQ(ours.size(), static_cast<size_t>(ZQ_MAX_REPORTS));
    std::vector<std::string> expected(existing.begin() + c.removed, existing.end());
    if (crash) {
      // ours is sorted and the new name carries the current time, so its last entry is the new
      // report, later than any old one.
      EXPECT_GT(ours.back(), existing.back()) << "the new report is the newest";
      expected.push_back(ours.back());
    }
    EXPECT_EQ(ours, expected);
  }
  // The skip comes after the loop, so every other check still ran and the test is only marked
  // skipped.
  if (geteuid() != 0) GTEST_SKIP() << "ran without a report of another user among them: making one needs root";
}

TEST(CrashTest, WithoutItsFolderTheVictimRunsAsWithoutTheLibrary) {
  struct {
    const char* name;
    bool needs_root;  // to make files of another user
    void (*prepare)(const HostTree& tree);
  } const cases[] = {
      {"a_file_where_a_folder_goes", false,
       [](const HostTree& tree) { WriteFile(tree.temp() + "/Quorrel Network", ""); }},
      {"folder_of_another_user", true,
       [](const HostTree& tree) {
         MakeFolders(tree.temp() + "/Quorrel Network");
         ASSERT_EQ(chown((tree.temp() + "/Quorrel Network").c_str(), kOtherUser, kOtherUser), 0);
       }},
      {"report_folder_of_another_user", true,
       [](const HostTree& tree) {
         MakeFolders(ReportFolder(tree));
         ASSERT_EQ(chown(ReportFolder(tree).c_str(), kOtherUser, kOtherUser), 0);
       }},
  };
  // Cases that need root are gathered in skipped and reported by one GTEST_SKIP after the loop, so
  // the others still run.
  std::string skipped;
  for (const auto& c : cases) {
    if (c.needs_root && geteuid() != 0) {
      skipped += std::string(" ") + c.name;
      continue;
    }
    SCOPED_TRACE(c.name);
    HostTree tree;
    c.prepare(tree);
    const std::string stderr_path = tree.root() + "/victim-stderr.txt";
    // Taken after prepare, so anything either victim run writes besides its stderr file shows up
    // as a difference.
    const std::map<std::string, std::string> before = Snapshot(tree.root());

    VictimRun run = RunVictim(tree, "run");
    EXPECT_TRUE(ExitedWithZero(run.status)) << "status " << run.status.Combined();
    // The "run" mode prints only the ready line and exits with 0, as it would without the library.
    EXPECT_EQ(run.output, std::string(kVictimReady) + "\n");

    run = RunVictim(tree, "segv");
#ifndef ZQ_SANITIZED
    // (AddressSanitizer's own handler reports the fault in sanitizer builds.)
    EXPECT_TRUE(DiedBy(run.status, SIGSEGV)) << "status " << run.status.Combined();
#endif
    // No "crashed by" line in stderr means no report was written.
    EXPECT_EQ(run.errors.find("crashed by"), std::string::npos) << run.errors;
    std::map<std::string, std::string> after = Snapshot(tree.root());
    // Each run rewrites the stderr file, so it is left out of the comparison.
    after.erase(stderr_path);
    EXPECT_EQ(after, before) << "nothing written";
  }
  if (!skipped.empty()) GTEST_SKIP() << "skipped" << skipped << ": making files of another user needs root";
}

// Whose a link on the way to the report folder is, and whose folder it
// names, decides whether it is followed: the same link is followed when it
// is this user's, and refused when another user planted it.
TEST(CrashTest, FollowsALinkOnTheWayOnlyWhenItAndItsFolderAreOurs) {
  // Passing uid_t(-1) to lchown or chown leaves the owner unchanged, so cases with only kUs need
  // no root.
  constexpr uid_t kUs = uid_t(-1);  // lchown's "leave as it is"
  struct {
    const char* name;
    std::string link;       // below the tree's root
    std::string target;     // what the link holds
    uid_t link_owner;       // kUs, or another user
    uid_t target_owner;     // of <root>/elsewhere
    bool followed;          // the report lands in <root>/elsewhere/...
    std::string report_in;  // below <root>/elsewhere
  } const cases[] = {
      {"own_link", "tmp/Quorrel Network", "ROOT/elsewhere", kUs, kUs, true, "/zq_ext_chrome"},
      {"own_relative_link", "tmp/Quorrel Network", "../elsewhere", kUs, kUs, true, "/zq_ext_chrome"},
      {"own_link_as_the_report_folder", "tmp/Quorrel Network/zq_ext_chrome", "ROOT/elsewhere", kUs, kUs, true, ""},
      {"own_link_to_an_own_link", "tmp/Quorrel Network", "ROOT/hop", kUs, kUs, true, "/zq_ext_chrome"},
      {"link_planted_by_another_user", "tmp/Quorrel Network", "ROOT/elsewhere", kOtherUser, kUs, false, ""},
      {"report_folder_linked_by_another_user", "tmp/Quorrel Network/zq_ext_chrome", "ROOT/elsewhere", kOtherUser, kUs,
       false, ""},
      {"own_link_to_a_folder_of_another_user", "tmp/Quorrel Network", "ROOT/elsewhere", kUs, kOtherUser, false, ""},
  };
  for (const auto& c : cases) {
    // A case with a link or folder of another user needs root; without it, the case is dropped
    // silently.
    if ((c.link_owner != kUs || c.target_owner != kUs) && geteuid() != 0) continue;  // chown needs root
    SCOPED_TRACE(c.name);
    HostTree tree;
    const std::string elsewhere = tree.root() + "/elsewhere";
    MakeFolders(elsewhere);
    // elsewhere gets 0755 so that a change to its mode can be seen, since only the report folder
    // may be narrowed.
    ASSERT_EQ(chmod(elsewhere.c_str(), 0755), 0);
    const std::string link = tree.root() + "/" + c.link;
    MakeFolders(fs::path(link).parent_path());
    std::string target = c.target;
    // "ROOT/elsewhere" becomes "<root>/elsewhere": substr(4) keeps the slash. A relative
    // "../elsewhere" is resolved from the link's folder, tmp, and also reaches <root>/elsewhere.
    if (target.compare(0, 5, "ROOT/") == 0) target = tree.root() + target.substr(4);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // For the hop case, <root>/hop is a second own link to elsewhere, so the path passes through
    // two links.
    if (target == tree.root() + "/hop") {
      ASSERT_EQ(symlink(elsewhere.c_str(), target.c_str()), 0);
    }
    // lchown changes the owner of the link itself, not of what it points to.
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(chown(elsewhere.c_str(), c.target_owner, c.target_owner), 0);
    const std::map<std::string, std::string> before = Snapshot(tree.root());

    const VictimRun run = RunVictim(tree, "segv");
#ifndef ZQ_SANITIZED
    EXPECT_TRUE(DiedBy(run.status, SIGSEGV)) << "status " << run.status.Combined();
#endif
    // A refused link leaves no report and no change anywhere in the tree.
    if (!c.followed) {
      EXPECT_EQ(run.errors.find("crashed by"), std::string::npos) << run.errors;
      std::map<std::string, std::string> after = Snapshot(tree.root());
      after.erase(tree.root() + "/victim-stderr.txt");
      EXPECT_EQ(after, before) << "nothing written";
      continue;
    }
    // report_in is "/zq_ext_chrome" when the link stands for "Quorrel Network", so the report
    // folder is made inside elsewhere. It is empty when the link is the report folder itself.
    const std::string landed = elsewhere + c.report_in;
    const std::vector<std::string> reports = ReportNames(landed);
    ASSERT_EQ(reports.size(), 1u) << "in " << landed;
    // The message names the report by its path through the link, not by the folder it resolves to.
    EXPECT_NE(run.errors.find("; report written to " + ReportFolder(tree) + "/" + reports[0] + "\n"), std::string::npos)
        << run.errors;
    struct stat info;
    ASSERT_EQ(stat(landed.c_str(), &info), 0);
    // Whatever folder the reports land in is narrowed to 0700. When it was made inside elsewhere,
    // elsewhere must keep the 0755 set above.
    EXPECT_EQ(info.st_mode & 07777, 0700u) << "the report folder is narrowed";
    if (!c.report_in.empty()) {
      ASSERT_EQ(stat(elsewhere.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0755u) << "a folder on the way is left as it is";
    }
  }
}

// A report folder that is there already is narrowed to its owner, whatever
// its mode; one of another user is neither narrowed nor written to.
TEST(CrashTest, NarrowsAnExistingReportFolderOfOursToUsAlone) {
  struct {
    const char* name;
    mode_t mode;
    bool of_another_user;
    mode_t expected;
  } const cases[] = {
      {"private", 0700, false, 0700},          {"readable_by_all", 0755, false, 0700},
      {"writable_by_all", 0777, false, 0700},  {"group_only", 0750, false, 0700},
      {"sticky_and_open", 01777, false, 0700}, {"searchable_by_others", 0701, false, 0700},
      {"of_another_user", 0777, true, 0777},
  };
  for (const auto& c : cases) {
    if (c.of_another_user && geteuid() != 0) continue;  // chown needs root
    SCOPED_TRACE(c.name);
    HostTree tree;
    const std::string folder = ReportFolder(tree);
    MakeFolders(folder);
    const std::string parent = fs::path(folder).parent_path();
    // The parent gets 0755 so that any change to it by the crash can be seen.
    ASSERT_EQ(chmod(parent.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    if (c.of_another_user) {
      ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0);
    }

    const VictimRun run = RunVictim(tree, "segv");
#ifndef ZQ_SANITIZED
    EXPECT_TRUE(DiedBy(run.status, SIGSEGV)) << "status " << run.status.Combined();
#endif
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    // A folder of another user gets no report; the modes in cases show it also keeps its 0777.
    EXPECT_EQ(ReportNames(folder).size(), c.of_another_user ? 0u : 1u);
    ASSERT_EQ(stat(parent.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << "only the report folder is narrowed";
  }
}

#ifdef ZQ_SANITIZED
// AddressSanitizer takes SIGSEGV, SIGBUS and SIGFPE before main and, by
// default (handle_segv=1), lets a program put its own handler in its place,
// which the tests above rely on. Told to keep SIGSEGV (handle_segv=2), it
// reports the fault itself and aborts: the library then reports the abort,
// with the faulting frame below the sanitizer's handler.
TEST(CrashTest, AddressSanitizerKeepingSigsegvLeavesTheAbortToUs) {
  // handle_segv=2 keeps the sanitizer's SIGSEGV handler, and abort_on_error=1 turns its report
  // into an abort, so the victim dies by SIGABRT.
  HostTree tree;
  const VictimRun run = RunVictim(tree, "segv", 0, {"ASAN_OPTIONS=handle_segv=2:abort_on_error=1"});
  EXPECT_TRUE(DiedBy(run.status, SIGABRT)) << "status " << run.status.Combined();
  EXPECT_NE(run.errors.find("AddressSanitizer: SEGV"), std::string::npos) << run.errors;
  const std::vector<std::string> reports = ReportNames(ReportFolder(tree));
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = ReadFile(ReportFolder(tree) + "/" + reports[0]).value_or("");
  EXPECT_EQ(Fields(report)["signal"], "6 (SIGABRT)");
  EXPECT_NE(FrameOf(report, "CrashBySegv"), "") << report;
}
#endif

}  // namespace
}  // namespace zq
