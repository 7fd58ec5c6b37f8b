// Where the agent's JSON-RPC requests go: aria2 over loopback HTTP in the
// library, a scripted stand-in in the tests.
#ifndef ZQ_ARIA2_AGENT_RPC_ENDPOINT_H_
#define ZQ_ARIA2_AGENT_RPC_ENDPOINT_H_

#include <json/json.h>

#include <string>

namespace zq {

class RpcEndpoint {
 public:
  virtual ~RpcEndpoint() = default;
  // Sends one JSON-RPC request object and returns the response object, or
  // a null value when nothing readable came back within the call's bound:
  // no connection, time-out, not HTTP, not a JSON object.
  virtual Json::Value Call(const Json::Value& request) = 0;
};

// {"jsonrpc":"2.0","id":"qa","method":method,"params":params}
Json::Value RpcRequest(const std::string& method, const Json::Value& params);

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_RPC_ENDPOINT_H_
