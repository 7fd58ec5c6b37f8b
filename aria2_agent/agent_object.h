// The agent object behind the automation ABI: looks up method names,
// checks each call's arguments, queues tasks and hands a committed batch
// to aria2. All calls of one object come from one thread.
#ifndef ZQ_ARIA2_AGENT_AGENT_OBJECT_H_
#define ZQ_ARIA2_AGENT_AGENT_OBJECT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aria2_agent/aria2_link.h"
#include "platform/automation_abi.h"

namespace zq {

inline constexpr char kAgentClassId[] = "{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}";

// Whether `class_id` names the agent's class (braces included, any case).
bool IsAgentClassId(std::string_view class_id);

class AgentObject {
 public:
  // A batch larger than this is refused at AddTask4.
  static constexpr size_t kMaxQueuedTasks = 100000;

  explicit AgentObject(Aria2Link& link) : link_(link) {}

  // The id of a method name (ASCII case ignored, as late binding does);
  // false for a name the agent does not have.
  static bool LookUp(std::string_view name, int32_t* id);

  // Calls method `id` with `args` given last to first. Returns 0 on
  // success; nonzero for an unknown id or arguments of the wrong number or
  // kind, with `result` untouched. A string result stays valid until the
  // next call.
  int32_t Invoke(int32_t id, const qa_variant* args, uint32_t arg_count, qa_variant* result);

  size_t queued() const { return queue_.size(); }

 private:
  struct QueuedTask {
    std::string url;
    std::string fields[5];  // task fields 2..6
  };

  int32_t AddTask(const qa_variant* args, uint32_t arg_count);
  bool Commit();
  std::string CheckSetup();

  Aria2Link& link_;
  std::vector<QueuedTask> queue_;
  std::string answer_;
};

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_AGENT_OBJECT_H_
