// aria2's JSON-RPC in memory, for the tests and the fuzz target: downloads
// kept by GID with their state, URIs refused as told, answers lost or
// garbled as told. Never touches the network.
#ifndef ZQ_ARIA2_AGENT_FAKE_ARIA2_H_
#define ZQ_ARIA2_AGENT_FAKE_ARIA2_H_

#include <json/json.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "aria2_agent/rpc_endpoint.h"

namespace zq {

class FakeAria2 : public RpcEndpoint {
 public:
  enum class Answer {
    kNormal,
    kLost,          // does the work, then nothing comes back (a time-out)
    kSilent,        // does nothing and answers nothing
    kUnauthorized,  // every call refused for its token
    kShort,         // does the work, the answer lacks its last result
    kGarbled,       // does the work, each result is a number
  };
  enum class State { kPaused, kActive, kStopped };
  struct Download {
    std::string uri;
    Json::Value options;
    State state;
  };

  std::string token = "secret";
  // URIs addUri refuses: by default those of the scheme "foo".
  std::function<bool(const std::string&)> refuses = [](const std::string& uri) {
    return uri.empty() || uri.rfind("foo:", 0) == 0;
  };
  // How calls of a method (a multicall: its first call's) are answered.
  std::map<std::string, Answer> answers;
  // URIs whose unpause fails.
  std::set<std::string> unpause_refused;

  std::map<std::string, Download> downloads;  // by GID; removed results are gone
  std::vector<std::string> methods;           // each call, a multicall as "system.multicall:METHOD xN"

  Json::Value Call(const Json::Value& request) override;

  size_t Count(State state) const;
  // The URIs aria2 downloads, in no particular order.
  std::vector<std::string> ActiveUris() const;

 private:
  Json::Value Run(const std::string& method, const Json::Value& params);
};

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_FAKE_ARIA2_H_
