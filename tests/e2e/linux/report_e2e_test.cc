// Statistics through a real HTTP proxy, and the feedback page through fake
// browsers, on the real executable.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/e2e/linux/http_proxy.h"
#include "tests/e2e/manager_fixture.h"

namespace zq {
namespace {

// gtest builds a new fixture for each test, so every test starts from its own HostTree and no host
// sees files another test left.
class StatisticsTest : public testing::Test {
 protected:
  HostTree tree_;
};

TEST_F(StatisticsTest, SendsEachStatisticInPostingOrder) {
  HttpProxy proxy;
  Host host(tree_, {proxy.EnvironmentEntry()});
  // Statistics get no reply, so each one is posted with ExpectNoReply and only the proxy shows
  // what the host did with it.
  for (const auto& [source, name] : kPostedStatistics) host.ExpectNoReply(Stat(source, name));
  const std::vector<std::string>& expected = kSentStatistics;
  // Waiting for exactly expected.size() requests before Finish; the second comparison, after
  // Finish, shows that no further request arrived while the host exited.
  EXPECT_EQ(Targets(proxy.WaitForRequests(expected.size(), 20000)), expected);
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_EQ(Targets(proxy.Requests()), expected) << "a launch source given as text is refused";
  // Requests() holds the raw request text, so each header is searched with CRLF on both sides and
  // cannot match inside a longer header line.
  const std::string head = proxy.Requests().at(0);
  EXPECT_NE(head.find("\r\nUser-Agent: HTTP Downloader\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nCache-Control: no-cache\r\n"), std::string::npos) << head;
}

TEST_F(StatisticsTest, CarriesTheManagerVersionAndPeerId) {
  HttpProxy proxy;
  TestManager manager(tree_);
  manager.SetVersion("6.0.1.22");
  // The proxy entry is appended to the agent's entries so that the host gets both the registered
  // agent and the proxy.
  std::vector<std::string> environment = manager.RegisterAgent({"QA_TEST_PEER_ID=0123456789ABCDEF"});
  environment.push_back(proxy.EnvironmentEntry());
  Host host(tree_, environment);
  host.ExpectNoReply(Stat("4", R"("f.exe")"));
  // Traced: source "4" gives val1=4, the file name f.exe gives val2=.exe, SetVersion gives val3
  // and the agent's QA_TEST_PEER_ID gives val4.
  EXPECT_EQ(Targets(proxy.WaitForRequests(1, 20000)),
            std::vector<std::string>{kStatPrefix + "val1=4&val2=.exe&val3=6.0.1.22&val4=0123456789ABCDEF"});
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(StatisticsTest, AFailedRequestIsDroppedAndLaterOnesAreSent) {
  HttpProxy proxy(HttpProxy::Mode::kDropFirst);
  Host host(tree_, {proxy.EnvironmentEntry()});
  host.ExpectNoReply(Stat("1", R"("lost.zip")"));
  host.ExpectNoReply(Stat("2", R"("kept.zip")"));
  // Only the kept.zip statistic reaches the proxy, and without a manager val3 and val4 stay empty.
  EXPECT_EQ(Targets(proxy.WaitForRequests(1, 20000)),
            std::vector<std::string>{kStatPrefix + "val1=2&val2=.zip&val3=&val4="});
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_EQ(proxy.Requests().size(), 1u) << "nothing is retried";
}

TEST_F(StatisticsTest, PendingRequestsAreSentBeforeExit) {
  HttpProxy proxy;
  Host host(tree_, {proxy.EnvironmentEntry()});
  // Send does not wait, and Finish follows at once, so the three requests can only reach the proxy
  // if the host sends them while exiting.
  for (int i = 0; i < 3; ++i) host.Send(Stat(std::to_string(i), R"("x.zip")"));
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_EQ(proxy.Requests().size(), 3u);
}

// Statistics still queued when the conversation ends are sent within the
// exit's ten-second wait: here three requests of 1.5 s each.
TEST_F(StatisticsTest, QueuedStatisticsAreSentWithinTheExitWait) {
  HttpProxy proxy(HttpProxy::Mode::kSlow);
  Host host(tree_, {proxy.EnvironmentEntry()});
  for (int i = 0; i < 3; ++i) host.ExpectNoReply(Stat(std::to_string(i), R"("x.zip")"));
  EXPECT_EQ(host.Finish(), 1);
  // The slowed proxy still receives all three targets in posting order, each with empty val3 and
  // val4 since no manager is set.
  EXPECT_EQ(Targets(proxy.Requests()),
            (std::vector<std::string>{kStatPrefix + "val1=0&val2=.zip&val3=&val4=",
                                      kStatPrefix + "val1=1&val2=.zip&val3=&val4=",
                                      kStatPrefix + "val1=2&val2=.zip&val3=&val4="}));
}

TEST_F(StatisticsTest, AStalledEndpointDelaysExitByTenSecondsAtMost) {
  HttpProxy proxy(HttpProxy::Mode::kStall);
  Host host(tree_, {proxy.EnvironmentEntry()});
  host.ExpectNoReply(Stat("1", R"("x.zip")"));
  // The request must have reached the stalling proxy before the clock starts, so the measured time
  // covers only the exit.
  ASSERT_EQ(proxy.WaitForRequests(1, 20000).size(), 1u);
  const auto start = std::chrono::steady_clock::now();
  host.CloseInput();
  // The request itself would time out only after a minute.
  EXPECT_EQ(host.Wait(40000), 1);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // The measured wait is kept as a property in the test's XML output.
  RecordProperty("exit_wait_ms", static_cast<int>(waited.count()));
  // 25000 leaves room above the ten-second exit wait but stays well under the request's own
  // minute.
  EXPECT_LT(waited.count(), 25000) << "the exit waits about ten seconds, not for the request";
}

class FeedbackTest : public testing::Test {
 protected:
  // Both folders must exist before a test writes a fake browser into bin_ or into the sysroot's
  // /usr/bin.
  FeedbackTest() {
    MakeFolders(bin_);
    MakeFolders(tree_.sysroot() + "/usr/bin");
  }

  // A stand-in browser that records its arguments and its own pid, then
  // keeps running as a real browser would.
  void FakeBrowser(const std::string& path, const std::string& name) {
    // The arguments file appears whole, by a rename, so a reader never sees it half written.
    WriteFile(path, "#!/bin/sh\necho $$ > \"$TMPDIR/" + name + ".pid\"\necho \"$@\" > \"$TMPDIR/" + name +
                        ".part\"\n/bin/mv \"$TMPDIR/" + name + ".part\" \"$TMPDIR/" + name +
                        ".args\"\nexec /bin/sleep 30\n");
    // 0755 makes the script executable, so the host can start it like a real browser.
    chmod(path.c_str(), 0755);
  }

  // Polls up to 1000 times at 10000 microseconds, about ten seconds in all; returns "(not
  // started)" if the .args file never appears.
  std::string Launched(const std::string& name) {
    const std::string args = tree_.temp() + "/" + name + ".args";
    for (int i = 0; i < 1000 && !FileExists(args); ++i) usleep(10000);
    return ReadFile(args).value_or("(not started)");
  }

  // The script execs sleep, so the pid it wrote is still the sleeping process and SIGTERM ends it;
  // with no pid file nothing is sent.
  void StopBrowser(const std::string& name) {
    const std::string pid = ReadFile(tree_.temp() + "/" + name + ".pid").value_or("");
    if (!pid.empty()) kill(std::stoi(pid), SIGTERM);
  }

  std::string Ask(Host& host) { return host.Ask(R"({"funcName":"Feedback"})"); }

  HostTree tree_;
  // Declared after tree_, so tree_ is already built when this initializer reads its root.
  const std::string bin_ = tree_.root() + "/bin";
};

const char kFeedbackTrue[] = R"({"funcName":"Feedback","result":[{"retVal":true}]})";
const char kFeedbackFalse[] = R"({"funcName":"Feedback","result":[{"retVal":false}]})";
// Launched returns the line echo wrote, so the expectations end in \n; without a manager version
// and pid are empty.
const std::string kPage = "http://feedback.quorrel.example/client/view/dist/1.0/feedback.html?";

TEST_F(FeedbackTest, OpensThePageWithTheDesktopHandlerAndHoldsNoPipe) {
  FakeBrowser(bin_ + "/xdg-open", "xdg-open");
  // PATH holds only bin_, so the fake xdg-open is the only program the host can find there.
  Host host(tree_, {"PATH=" + bin_});
  EXPECT_EQ(Ask(host), kFeedbackTrue);
  EXPECT_EQ(Launched("xdg-open"), kPage + "version=&pid=\n");
  // The browser still runs; the conversation goes on and ends normally.
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"), R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})");
  EXPECT_EQ(host.Finish(), 1);
  // The browser is stopped only after Finish, so it keeps running through the whole conversation.
  StopBrowser("xdg-open");
}

TEST_F(FeedbackTest, CarriesTheManagerVersionAndPeerId) {
  FakeBrowser(bin_ + "/xdg-open", "xdg-open");
  TestManager manager(tree_);
  manager.SetVersion("6.0.1.22");
  std::vector<std::string> environment = manager.RegisterAgent({"QA_TEST_PEER_ID=PEER 1"});
  environment.push_back("PATH=" + bin_);
  Host host(tree_, environment);
  EXPECT_EQ(Ask(host), kFeedbackTrue);
  EXPECT_EQ(Launched("xdg-open"), kPage + "version=6.0.1.22&pid=PEER 1\n");
  EXPECT_EQ(host.Finish(), 1);
  StopBrowser("xdg-open");
}

TEST_F(FeedbackTest, FallsBackToTheSystemBrowser) {
  // bin_ has no xdg-open here, so only the x-www-browser under the sysroot can be started.
  FakeBrowser(tree_.sysroot() + "/usr/bin/x-www-browser", "x-www-browser");
  Host host(tree_, {"PATH=" + bin_});
  EXPECT_EQ(Ask(host), kFeedbackTrue);
  EXPECT_EQ(Launched("x-www-browser"), kPage + "version=&pid=\n");
  EXPECT_EQ(host.Finish(), 1);
  StopBrowser("x-www-browser");
}

TEST_F(FeedbackTest, FailsWhenNoBrowserStarts) {
  // No fake browser is written anywhere, so every launch fails and the reply carries retVal false
  // while the host still finishes normally.
  Host host(tree_, {"PATH=" + bin_});
  EXPECT_EQ(Ask(host), kFeedbackFalse);
  EXPECT_EQ(host.Finish(), 1);
}

}  // namespace
}  // namespace zq
