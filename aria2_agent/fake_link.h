// An Aria2Link over a FakeAria2 the test owns: settings as set, GIDs
// counted up, no file, process or network.
#ifndef ZQ_ARIA2_AGENT_FAKE_LINK_H_
#define ZQ_ARIA2_AGENT_FAKE_LINK_H_

#include <memory>
#include <string>

#include "aria2_agent/aria2_link.h"
#include "aria2_agent/fake_aria2.h"

namespace zq {

class FakeLink : public Aria2Link {
 public:
  explicit FakeLink(FakeAria2& aria2) : aria2_(aria2) {}

  AgentSettings settings;
  bool reachable = true;  // false: Connect finds no aria2
  int connects = 0;

  AgentSettings Settings() override { return settings; }
  Aria2Connection Connect(const AgentSettings&) override {
    ++connects;
    Aria2Connection connection;
    connection.token = "secret";
    if (!reachable) {
      connection.detail = "no aria2 answers";
      return connection;
    }
    connection.version = "1.37.0";
    connection.endpoint = std::make_unique<Forward>(aria2_);
    return connection;
  }
  std::string DownloadFolder(const AgentSettings&) override { return "/home/u/Downloads"; }
  std::string Aria2cPath() override { return "/usr/bin/aria2c"; }
  std::string NewGid() override {
    const std::string number = std::to_string(++gids_);
    return std::string(16 - number.size(), '0') + number;
  }

 private:
  // The connection's endpoint, which the link gives away: the fake stays
  // the test's.
  class Forward : public RpcEndpoint {
   public:
    explicit Forward(FakeAria2& aria2) : aria2_(aria2) {}
    Json::Value Call(const Json::Value& request) override { return aria2_.Call(request); }

   private:
    FakeAria2& aria2_;
  };

  FakeAria2& aria2_;
  unsigned long long gids_ = 0;
};

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_FAKE_LINK_H_
