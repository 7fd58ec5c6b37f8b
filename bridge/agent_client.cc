/*
 * Wraps one late-bound connection to the agent. Open looks the class up, initialises automation on
 * the thread and creates the object, and the destructor undoes both in reverse order.
 * GetAgentPeerId chains Open, Resolve and Invoke and answers empty at the first step that fails.
 */
#include "bridge/agent_client.h"

namespace zq {

AgentConnection::~AgentConnection() {
  object_.reset();
  if (initialized_) platform_.automation.Uninitialize();
}

bool AgentConnection::Open() {
  const std::optional<std::string> class_id = platform_.automation.ClassIdFromProgId(u"QuorrelAgent.Agent");
  // Returning here leaves initialized_ false, so the destructor calls nothing.
  if (!class_id) return false;
  platform_.automation.Initialize();
  initialized_ = true;
  object_ = platform_.automation.CreateInstance(*class_id);
  return object_ != nullptr;
}

std::optional<int32_t> AgentConnection::Resolve(std::u16string_view method) {
  return object_->GetIdOfName(method);
}

bool AgentConnection::Invoke(int32_t id, const std::vector<Variant>& args, Variant* result) {
  // The object receives the arguments last first.
  return object_->Invoke(id, std::vector<Variant>(args.rbegin(), args.rend()), result).ok();
}

std::u16string GetAgentPeerId(Platform& platform) {
  AgentConnection agent(platform);
  if (!agent.Open()) return u"";
  const std::optional<int32_t> get_info = agent.Resolve(u"GetInfo");
  if (!get_info) return u"";
  Variant answer;
  if (!agent.Invoke(*get_info, {Variant::String(u"PeerID")}, &answer)) return u"";
  return answer.type == Variant::Type::kString ? answer.text : u"";
}

}  // namespace zq
