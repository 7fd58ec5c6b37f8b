// libcurl and Xlib are opened only when a conversation first needs them,
// and a host that cannot load them still answers every command.
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/linux/http_proxy.h"

namespace zq {
namespace {

// Whether a file whose name holds `name` is mapped into the host.
bool Maps(Host& host, const std::string& name) {
  std::ifstream maps("/proc/" + std::to_string(host.pid()) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

// No X server listens on this display, so every key query fails to connect.
const char kNoDisplay[] = "DISPLAY=:32767";

const char kStat[] = R"({"funcName":"SendBhoLaunchSourceStat","paramters":[1,"a.zip"]})";

class OptionalLibrariesTest : public testing::Test {
 protected:
  OptionalLibrariesTest() {
    tree_.CreateBho();
    // The Control keys count only with this on; it is the default, written
    // here so that no read writes it back.
    WriteFile(tree_.bho() + "/config.ini", "[Monitor]\nConfigWatch_Browser=1\nShortcutMonitor=1\n");
  }
  HostTree tree_;
};

TEST_F(OptionalLibrariesTest, EachIsOpenedWhenFirstNeeded) {
  HttpProxy proxy;
  Host host(tree_, {proxy.EnvironmentEntry(), kNoDisplay});
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"), R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})");
  EXPECT_FALSE(Maps(host, "libcurl"));
  EXPECT_FALSE(Maps(host, "libX11"));

  EXPECT_EQ(host.Ask(R"({"funcName":"IsMoniterURL","paramters":["",""]})"),
            R"({"funcName":"IsMoniterURL","paramters":["",""],"result":[{"retVal":true}]})");
  EXPECT_TRUE(Maps(host, "libX11"));
  EXPECT_FALSE(Maps(host, "libcurl"));

  host.ExpectNoReply(kStat);
  EXPECT_EQ(proxy.WaitForRequests(1, 20000).size(), 1u);
  EXPECT_TRUE(Maps(host, "libcurl"));
  EXPECT_EQ(host.Finish(), 1);
}

TEST_F(OptionalLibrariesTest, WithoutThemEveryCommandIsAnswered) {
  // The loader finds these first, and they are no libraries.
  const std::string broken = tree_.root() + "/broken-libraries";
  MakeFolders(broken);
  WriteFile(broken + "/libcurl.so.4", "not a library\n");
  WriteFile(broken + "/libX11.so.6", "not a library\n");
  // Nothing to open the feedback page with, either.
  MakeFolders(tree_.root() + "/no-programs");
  HttpProxy proxy;
  Host host(tree_, {proxy.EnvironmentEntry(), kNoDisplay, "LD_LIBRARY_PATH=" + broken,
                    "PATH=" + tree_.root() + "/no-programs"});

  const std::vector<std::string> answered = {
      R"({"funcName":"GetQuorrelInfo"})",
      R"({"funcName":"GetPluginEnabled"})",
      R"({"funcName":"GetIsMonitorProtocol","paramters":["MonitorIE"]})",
      R"({"funcName":"GetFiters","paramters":["MonitorFileExt"]})",
      R"({"funcName":"SetFilters","paramters":["FilterDomain","*.a.example"]})",
      R"({"funcName":"AddBlackListPage","paramters":["page"]})",
      R"({"funcName":"GetBlackListPages"})",
      R"({"funcName":"RemoveBlackListPage","paramters":["page"]})",
      R"({"funcName":"AddBlackListWebsite","paramters":["site"]})",
      R"({"funcName":"GetBlackListWebsites"})",
      R"({"funcName":"RemoveBlackListWebsite","paramters":["site"]})",
      R"({"funcName":"Feedback"})",
      R"({"funcName":"IsMoniterURL","paramters":["http://x.example/a.zip",""]})",
      R"({"funcName":"IsDownloadURL","paramters":["http://x.example/a.zip","","http://page.example/"]})",
      R"({"funcName":"GetMoniterDynamicLinks"})",
  };
  const std::vector<std::string> silent = {
      kStat,
      R"({"funcName":"SetPluginEnabled","paramters":[true]})",
      R"({"funcName":"DownLoadByQuorrel","paramters":["http://x.example/b.zip"]})",
      R"({"funcName":"SetMoniterDynamicLinks","paramters":[false]})",
  };
  for (int round = 0; round < 2; ++round) {
    for (const std::string& request : answered) {
      const std::string reply = host.Ask(request);
      EXPECT_EQ(reply.substr(0, request.size() - 1), request.substr(0, request.size() - 1)) << reply;
      EXPECT_NE(reply.find(R"(,"result":[{)"), std::string::npos) << reply;
    }
    for (const std::string& request : silent) host.ExpectNoReply(request);
  }
  // Monitoring is on and no key counts as held.
  EXPECT_EQ(host.Ask(R"({"funcName":"IsMoniterURL","paramters":["",""]})"),
            R"({"funcName":"IsMoniterURL","paramters":["",""],"result":[{"retVal":true}]})");
  EXPECT_FALSE(Maps(host, "libcurl"));
  EXPECT_FALSE(Maps(host, "libX11"));
  host.Send(R"({"funcName":"ChromeQuit"})");
  EXPECT_EQ(host.Finish(), 1);
  EXPECT_TRUE(proxy.Requests().empty()) << "the statistics are dropped";
}

}  // namespace
}  // namespace zq
