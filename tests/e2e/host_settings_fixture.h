// The fixture of the black list and switch tests: a tree with its BHO
// folder, and the requests they send. Shared by the tests both systems run
// and the tests of Linux alone, under one suite name.
#ifndef ZQ_TESTS_E2E_HOST_SETTINGS_FIXTURE_H_
#define ZQ_TESTS_E2E_HOST_SETTINGS_FIXTURE_H_

#include <string>

#include "tests/e2e/host_process.h"

namespace zq {

inline std::string Request(const std::string& name, const std::string& argument_json = "") {
  std::string request = R"({"funcName":")" + name + "\"";
  if (!argument_json.empty()) request += R"(,"paramters":[)" + argument_json + "]";
  return request + "}";
}

inline std::string Reply(const std::string& name, const std::string& argument_json, const std::string& result) {
  std::string reply = R"({"funcName":")" + name + "\"";
  if (!argument_json.empty()) reply += R"(,"paramters":[)" + argument_json + "]";
  return reply + R"(,"result":)" + result + "}";
}

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

inline constexpr char kTrue[] = R"([{"retVal":true}])";
inline constexpr char kFalse[] = R"([{"retVal":false}])";

class HostSettingsTest : public testing::Test {
 protected:
  HostSettingsTest() { tree_.CreateBho(); }
  std::string Path(const std::string& name) const { return tree_.bho() + "/" + name; }

  std::string Add(Host& host, const std::string& list, const std::string& text) {
    return host.Ask(Request("AddBlackList" + list, Quoted(text)));
  }
  std::string Remove(Host& host, const std::string& list, const std::string& text) {
    return host.Ask(Request("RemoveBlackList" + list, Quoted(text)));
  }

  HostTree tree_;
};

}  // namespace zq

#endif  // ZQ_TESTS_E2E_HOST_SETTINGS_FIXTURE_H_
