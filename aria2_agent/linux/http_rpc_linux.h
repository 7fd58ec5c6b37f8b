// JSON-RPC over HTTP/1.1 to a loopback address: one connection per call,
// closed after the answer. Every wait is bounded: the connection by
// `connect_ms`, the whole call by `call_ms`.
#ifndef ZQ_ARIA2_AGENT_LINUX_HTTP_RPC_LINUX_H_
#define ZQ_ARIA2_AGENT_LINUX_HTTP_RPC_LINUX_H_

#include <string>

#include "aria2_agent/rpc_endpoint.h"

namespace zq {

class HttpRpcEndpoint : public RpcEndpoint {
 public:
  static constexpr int kConnectMs = 1000;
  static constexpr int kCallMs = 5000;
  // The largest answer read; a longer one is garbage.
  static constexpr size_t kMaxAnswerBytes = 32u << 20;

  HttpRpcEndpoint(std::string host, int port, int connect_ms = kConnectMs, int call_ms = kCallMs);

  Json::Value Call(const Json::Value& request) override;

  // Whether the last call found nothing listening: the port is free, so an
  // aria2 of our own may take it.
  bool refused() const { return refused_; }

 private:
  std::string Exchange(const std::string& request_bytes);

  std::string host_;
  int port_;
  int connect_ms_;
  int call_ms_;
  bool refused_ = false;
};

// The body of an HTTP/1.x answer when it is complete: a status line,
// headers, and as many bytes as Content-Length says (or all that came when
// the answer has none). False while more is needed or for no HTTP answer.
bool HttpAnswerBody(const std::string& answer, bool ended, std::string* body);

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_LINUX_HTTP_RPC_LINUX_H_
