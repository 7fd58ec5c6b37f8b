// The crash reporter as the real host uses it: the calls it makes at
// start-up, a host that goes on without a usable library, and a host that
// crashes in the middle of a conversation.

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/crash/crash_reports.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

constexpr char kProbe[] = R"({"funcName":"GetPluginEnabled"})";
constexpr char kProbeReply[] = R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})";

// A copy of the host in a folder of its own, with `library` beside it as
// its crash reporter (none when empty), so that the host loads that one.
std::string HostCopy(const HostTree& tree, const std::string& library) {
  const std::string folder = tree.root() + "/bin";
  MakeFolders(folder);
  fs::copy_file(ZQ_HOST_PATH, folder + "/zq_ext_chrome");
  if (!library.empty()) fs::copy_file(library, folder + "/libZQBugHandler.so");
  return folder + "/zq_ext_chrome";
}

// The host answers as always, and ends as always.
void ExpectAUsualConversation(Host& host) {
  EXPECT_EQ(host.Ask(kProbe), kProbeReply);
  const std::string info = host.Ask(R"({"funcName":"GetQuorrelInfo"})");
  EXPECT_NE(info.find(R"("nativeVersion":"1.0.0.7")"), std::string::npos) << info;
  EXPECT_EQ(host.Ask(R"({"funcName":"GetFiters","paramters":["MonitorFileExt"]})").find(R"("retVal":true)") !=
                std::string::npos,
            true);
  host.ExpectNoReply(R"({"funcName":"SetMoniterDynamicLinks","paramters":[true]})");
  EXPECT_EQ(host.Ask(R"({"funcName":"GetMoniterDynamicLinks"})"),
            R"({"funcName":"GetMoniterDynamicLinks","result":[{"retVal":true}]})");
  EXPECT_EQ(host.Finish(), 1);
}

TEST(HostCrashReporterTest, MakesTheFourCallsInOrderAndMindsNoFailure) {
  HostTree tree;
  tree.CreateBho();
  Host host(tree, HostCopy(tree, ZQ_RECORDING_BUG_HANDLER_PATH), {});
  ExpectAUsualConversation(host);

  const std::string calls = ReadFile(tree.temp() + "/bug-handler-calls.txt").value_or("(no calls)");
  std::smatch peer_id;
  ASSERT_TRUE(std::regex_search(calls, peer_id, std::regex(R"re(SetPeerID\("([0-9A-Z]{15}Q)"\))re"))) << calls;
  EXPECT_EQ(calls, "SetBugReportRootDir(\"" + tree.temp() + "/Quorrel Network/zq_ext_chrome/\")\n" +
                       "SetPeerID(\"" + peer_id[1].str() + "\")\n" +
                       "InitBugHandler(\"native messaging host\", 0, 0, \"zq_ext_chrome\", \"1.0.0.7\")\n" +
                       "SetReportShowMode(1)\n");
}

TEST(HostCrashReporterTest, AHostWithoutAUsableLibraryAnswersAsAlways) {
  struct {
    const char* name;
    std::string library;
  } const cases[] = {
      {"missing", ""},
      {"lacking_an_entry", ZQ_PARTIAL_BUG_HANDLER_PATH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostTree tree;
    tree.CreateBho();
    Host host(tree, HostCopy(tree, c.library), {});
    ExpectAUsualConversation(host);
    EXPECT_FALSE(FileExists(tree.temp() + "/bug-handler-calls.txt")) << "a library without every entry is not used";
  }
}

TEST(HostCrashTest, ReportsTheCrashAndDiesByItsSignal) {
  // No core files from the hosts.
  rlimit core;
  getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &core);
  struct {
    const char* name;
    const char* host;
    const char* trigger;  // written to $TMPDIR/crash-now; empty: the signal is sent
    int signal;
    const char* frame;   // a function of ours the backtrace names
    const char* thread;  // the name of the thread that crashed; empty: not checked
  } const cases[] = {
      {"segv_sent", ZQ_HOST_PATH, "", SIGSEGV, "2zq", ""},
      {"abort_sent", ZQ_HOST_PATH, "", SIGABRT, "2zq", ""},
      {"segv_inside", ZQ_CRASHING_HOST_PATH, "segv", SIGSEGV, "CrashHostBySegv", ""},
      {"abort_inside", ZQ_CRASHING_HOST_PATH, "abort", SIGABRT, "CrashHostByAbort", ""},
      // Reported only from a signal stack of the reader thread's own.
      {"reader_stack_overflow", ZQ_CRASHING_HOST_PATH, "overflow-reader", SIGSEGV, "OverflowTheStack", "zq-reader"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostTree tree;
    tree.CreateBho();
    Host host(tree, c.host, {});
    EXPECT_EQ(host.Ask(kProbe), kProbeReply);
    if (*c.trigger != '\0') {
      WriteFile(tree.temp() + "/crash-now.part", c.trigger);
      fs::rename(tree.temp() + "/crash-now.part", tree.temp() + "/crash-now");
    } else {
      kill(static_cast<pid_t>(host.pid()), c.signal);
    }
    EXPECT_EQ(host.Wait(Host::kReplyTimeoutMs), 128 + c.signal) << "dies by the signal";

    const std::vector<std::string> reports = ReportNames(ReportFolder(tree));
    ASSERT_EQ(reports.size(), 1u);
    const std::string path = ReportFolder(tree) + "/" + reports[0];
    const std::string report = ReadFile(path).value_or("");
    std::map<std::string, std::string> fields = Fields(report);
    EXPECT_EQ(fields["application"], "zq_ext_chrome");
    EXPECT_EQ(fields["version"], "1.0.0.7");
    EXPECT_TRUE(std::regex_match(fields["peer id"], std::regex("[0-9A-Z]{15}Q"))) << fields["peer id"];
    EXPECT_EQ(fields["signal"], std::to_string(c.signal) + (c.signal == SIGSEGV ? " (SIGSEGV)" : " (SIGABRT)"));
    if (*c.thread != '\0') {
      EXPECT_TRUE(std::regex_match(fields["thread"], std::regex(std::string("[0-9]+ \\(") + c.thread + "\\)")))
          << fields["thread"];
    }
    EXPECT_NE(FrameOf(report, c.frame), "") << report;
    EXPECT_NE(ReadFile(host.stderr_path()).value_or("").find("report written to " + path), std::string::npos);
  }
}

}  // namespace
}  // namespace zq
