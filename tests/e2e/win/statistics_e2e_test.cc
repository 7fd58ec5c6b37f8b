// "SendBhoLaunchSourceStat" on the Windows host: the GET goes through
// WinINet to the proxy that the user's Internet Settings name, here a proxy
// of the test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/win_text.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/manager_fixture.h"
#include "tests/e2e/win/win_fixtures.h"
#include "tests/e2e/win/win_http_proxy.h"

namespace zq {
namespace {

const wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The proxy named in the user's Internet Settings for the test's length;
// WinINet reads them when the host opens its session. Wine's WinINet needs
// nothing more, and takes these over an $http_proxy of the environment.
class StatisticsTest : public testing::Test {
 protected:
  explicit StatisticsTest(WinHttpProxy::Mode mode = WinHttpProxy::Mode::kAnswer)
      : proxy_(mode),
        enable_(HKEY_CURRENT_USER, kInternetSettings, L"ProxyEnable", DWORD{1}),
        server_(HKEY_CURRENT_USER, kInternetSettings, L"ProxyServer", WinWide(Utf8ToWide(proxy_.Address()))) {}

  WinHttpProxy proxy_;
  ScopedRegistryValue enable_;
  ScopedRegistryValue server_;
};

TEST_F(StatisticsTest, SendsEachStatisticInPostingOrder) {
  HostTree tree;
  Host host(tree);
  for (const auto& [source, name] : kPostedStatistics) host.Send(Stat(source, name));
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"), R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})")
      << "no statistic is answered";
  const std::vector<std::string>& expected = kSentStatistics;
  EXPECT_EQ(Targets(proxy_.WaitForRequests(expected.size(), 30000)), expected);
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_EQ(Targets(proxy_.Requests()), expected) << "a launch source given as text is refused";
  const std::string head = proxy_.Requests().at(0);
  EXPECT_NE(head.find("\r\nUser-Agent: HTTP Downloader\r\n"), std::string::npos) << head;
}

TEST_F(StatisticsTest, CarriesTheManagerVersionAndPeerId) {
  HostTree tree;
  TestManager manager(tree);
  manager.SetVersion("6.0.1.22");
  Host host(tree, manager.RegisterAgent({"QA_TEST_PEER_ID=0123456789ABCDEF"}));
  host.Send(Stat("4", R"("f.exe")"));
  EXPECT_EQ(Targets(proxy_.WaitForRequests(1, 30000)),
            std::vector<std::string>{kStatPrefix + "val1=4&val2=.exe&val3=6.0.1.22&val4=0123456789ABCDEF"});
  EXPECT_EQ(host.Finish(), 1);
}

class StalledProxyTest : public StatisticsTest {
 protected:
  StalledProxyTest() : StatisticsTest(WinHttpProxy::Mode::kStall) {}
};

// The request itself would give up only after a minute; the exit waits
// about ten seconds for the worker and then ends without it.
TEST_F(StalledProxyTest, AStalledProxyDoesNotHoldTheExit) {
  HostTree tree;
  Host host(tree);
  host.Send(Stat("1", R"("x.zip")"));
  ASSERT_EQ(proxy_.WaitForRequests(1, 30000).size(), 1u);
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(host.Finish(40000), 1);
  RecordProperty("exit_wait_ms", static_cast<int>(GetTickCount64() - start));
}

}  // namespace
}  // namespace zq
