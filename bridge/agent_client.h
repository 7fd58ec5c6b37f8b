// The download manager's automation agent, "QuorrelAgent.Agent", reached by
// late binding. Every operation makes its own connection on the calling
// thread and releases it before returning; no outcome is cached.
#ifndef ZQ_BRIDGE_AGENT_CLIENT_H_
#define ZQ_BRIDGE_AGENT_CLIENT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zq {

// One connection for one operation. Open() finds the class, sets the thread
// up and creates the object; the destructor releases the object and then
// tears the thread's set-up down, on every path.
class AgentConnection {
 public:
  explicit AgentConnection(Platform& platform) : platform_(platform) {}
  ~AgentConnection();
  AgentConnection(const AgentConnection&) = delete;
  AgentConnection& operator=(const AgentConnection&) = delete;

  // False when the manager is not registered or the object cannot be made.
  bool Open();
  // nullopt when the agent has no such method.
  std::optional<int32_t> Resolve(std::u16string_view method);
  // `args` in declared order; `result` may be null.
  bool Invoke(int32_t id, const std::vector<Variant>& args, Variant* result);

 private:
  Platform& platform_;
  bool initialized_ = false;
  std::unique_ptr<AutomationObject> object_;
};

// The manager's peer ID; empty when any step fails or the answer is not text.
std::u16string GetAgentPeerId(Platform& platform);

}  // namespace zq

#endif  // ZQ_BRIDGE_AGENT_CLIENT_H_
