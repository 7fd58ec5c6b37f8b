// The fixture of the monitor configuration and URL classifier tests,
// shared by the tests both systems run and those of one system alone,
// under one suite name.
#ifndef ZQ_TESTS_E2E_MONITOR_FIXTURE_H_
#define ZQ_TESTS_E2E_MONITOR_FIXTURE_H_

#include <string>

#include "tests/e2e/host_process.h"
#include "tests/e2e/request_texts.h"

namespace zq {

// Each test starts with an empty BHO folder.
class MonitorTest : public testing::Test {
 protected:
  MonitorTest() { tree_.CreateBho(); }
  std::string Config() const { return tree_.bho() + "/config.ini"; }
  std::string FilterIni() const { return tree_.bho() + "/VelmorBhoFileterConfig.ini"; }

  // "on", "off", or the reply when it is neither.
  static std::string Protocol(Host& host, const std::string& selector) {
    const std::string params = "\"" + selector + "\"";
    const std::string reply = host.Ask(Call("GetIsMonitorProtocol", params));
    if (reply == Answer("GetIsMonitorProtocol", params, BoolValue(true))) return "on";
    if (reply == Answer("GetIsMonitorProtocol", params, BoolValue(false))) return "off";
    return reply;
  }

  // Whether the link is taken; any other reply fails the test.
  static bool Download(Host& host, const std::string& link, const std::string& referrer = "") {
    const std::string reply = Classified(host, link, referrer);
    EXPECT_TRUE(reply == "taken" || reply == "left") << reply;
    return reply == "taken";
  }

  // "taken", "left", or the reply when it is neither.
  static std::string Classified(Host& host, const std::string& link, const std::string& referrer) {
    const std::string params = "\"" + link + "\",\"\",\"" + referrer + "\"";
    const std::string reply = host.Ask(Call("IsDownloadURL", params));
    if (reply == Answer("IsDownloadURL", params, kTrue)) return "taken";
    if (reply == Answer("IsDownloadURL", params, kFalse)) return "left";
    return reply;
  }

  // "on", "off", or the reply when it is neither.
  static std::string Monitoring(Host& host) {
    const std::string reply = host.Ask(Call("IsMoniterURL", R"("http://x.example/a.zip","")"));
    if (reply == Answer("IsMoniterURL", R"("http://x.example/a.zip","")", kTrue)) return "on";
    if (reply == Answer("IsMoniterURL", R"("http://x.example/a.zip","")", kFalse)) return "off";
    return reply;
  }

  HostTree tree_;
};

// "config.ini" with every key the classifier reads, so that no read writes
// one back; `watch` and `extensions` keep the size whatever their values.
inline std::string FullConfig(char watch, const std::string& extensions) {
  return std::string("[Monitor]\nConfigWatch_Browser=") + watch +
         "\nShortcutMonitor=0\nWatchTraditionLink=1\nFilterSitesForUI=" + kSingle + "\nExtendNames=" + extensions +
         "\n";
}

}  // namespace zq

#endif  // ZQ_TESTS_E2E_MONITOR_FIXTURE_H_
