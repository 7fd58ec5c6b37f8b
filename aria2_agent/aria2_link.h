// What the agent needs from the system: its settings, an aria2 that
// answers, GIDs. The library's is aria2_agent/linux/aria2_link_linux.h;
// the tests script their own.
#ifndef ZQ_ARIA2_AGENT_ARIA2_LINK_H_
#define ZQ_ARIA2_AGENT_ARIA2_LINK_H_

#include <memory>
#include <string>

#include "aria2_agent/agent_settings.h"
#include "aria2_agent/rpc_endpoint.h"

namespace zq {

struct Aria2Connection {
  std::unique_ptr<RpcEndpoint> endpoint;  // null: no aria2 to talk to
  std::string token;                      // the RPC secret
  std::string version;                    // aria2's, as it reports it
  std::string detail;                     // why there is none, in one line
};

class Aria2Link {
 public:
  virtual ~Aria2Link() = default;
  // Read afresh on each call; defaults when there is no file or a bad one.
  virtual AgentSettings Settings() = 0;
  // aria2 answering with our secret, started first when none answers and
  // the settings allow it. Bounded by a few seconds.
  virtual Aria2Connection Connect(const AgentSettings& settings) = 0;
  // The folder downloads go to.
  virtual std::string DownloadFolder(const AgentSettings& settings) = 0;
  // The aria2c program found on PATH; empty when there is none.
  virtual std::string Aria2cPath() = 0;
  // A fresh random GID: 16 hex digits, not all zero.
  virtual std::string NewGid() = 0;
};

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_ARIA2_LINK_H_
