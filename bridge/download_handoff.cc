/*
 * Parses the packed task text and hands each task to the agent inside one connection. The three
 * methods are resolved first, then each task is queued with AddTask4, and the batch ends with
 * CommitTasks4 on success or CancelTasks on failure. One TaskFields is reused for every task, so
 * optional fields carry over from one task to the next.
 */
#include "bridge/download_handoff.h"

#include <vector>

#include "base/decimal.h"
#include "base/utf16.h"
#include "bridge/agent_client.h"
#include "bridge/task_text.h"

namespace zq {
namespace {

// Limits are in UTF-16 units, and a field exactly at its limit is still taken.
constexpr size_t kLongField = 4094;
constexpr size_t kShortField = 1022;
constexpr size_t kCountField = 18;

// The extension writes "null" for a field it has no value for.
void ApplyNullRule(std::u16string& field) {
  if (field == u"null") field.clear();
}

// The fields of one task; kept from task to task, so a field that is not
// taken carries the previous task's value.
struct TaskFields {
  std::u16string url, field2, field3, field4, field5, field6;
};

std::vector<Variant> AddTask4Arguments(const TaskFields& task, const std::u16string& header) {
  // field6 is passed before field5, and the third argument is always empty.
  return {Variant::String(task.url),    Variant::String(task.field2), Variant::String(u""),
          Variant::String(task.field3), Variant::String(header),      Variant::Int32(-1),
          Variant::Int32(0),            Variant::Int32(-1),           Variant::String(task.field4),
          Variant::String(task.field6), Variant::String(task.field5)};
}

}  // namespace

int32_t RunTaskBatch(Platform& platform, std::u16string_view text) {
  AgentConnection agent(platform);
  if (!agent.Open()) return 0;
  const std::optional<int32_t> add_task = agent.Resolve(u"AddTask4");
  if (!add_task) return 0;
  const std::optional<int32_t> commit = agent.Resolve(u"CommitTasks4");
  if (!commit) return 0;
  const std::optional<int32_t> cancel = agent.Resolve(u"CancelTasks");
  if (!cancel) return 0;

  TaskTextReader reader(text);
  std::u16string header;
  bool failed = false;
  // A header longer than kLongField, or a text with no marker at all, makes the whole text one URL
  // with an empty header.
  if (!reader.TakeField(kLongField, header)) {
    TaskFields whole;
    whole.url = std::u16string(text);
    failed = !agent.Invoke(*add_task, AddTask4Arguments(whole, u""), nullptr);
  } else {
    std::u16string count_text;
    if (!reader.TakeField(kCountField, count_text)) return 0;
    const int32_t count = ParseDecimalInt(count_text);
    // Nothing has been queued yet, so the batch ends without a cancel.
    if (count <= 0) return 0;
    TaskFields task;
    for (int32_t i = 0; i < count && !failed; ++i) {
      if (!reader.TakeField(kLongField, task.url)) {
        failed = true;
        break;
      }
      // An optional field that is not taken keeps the previous task's value and leaves the
      // position where it was. The next field is then looked for at the same place.
      reader.TakeField(kShortField, task.field2);
      ApplyNullRule(task.field2);
      // The url and field3 are required, and "null" is kept in them as text.
      if (!reader.TakeField(kShortField, task.field3)) {
        failed = true;
        break;
      }
      reader.TakeField(kLongField, task.field4);
      ApplyNullRule(task.field4);
      reader.TakeField(kShortField, task.field5);
      ApplyNullRule(task.field5);
      reader.TakeField(kShortField, task.field6);
      ApplyNullRule(task.field6);
      failed = !agent.Invoke(*add_task, AddTask4Arguments(task, header), nullptr);
    }
  }

  // This is reached after a failed queue call, or when the text ran out before count tasks were
  // read. The outcome of CancelTasks is ignored.
  if (failed) {
    agent.Invoke(*cancel, {}, nullptr);
    return 0;
  }
  Variant result;
  if (!agent.Invoke(*commit, {Variant::Int32(0), Variant::Int32(0)}, &result)) return 0;
  return result.type == Variant::Type::kInt32 ? result.int_value : 0;
}

bool DownLoadByQuorrel(Platform& platform, const std::string& task_text) {
  // A commit answer of 0 or 2 both give false.
  return RunTaskBatch(platform, Utf8ToWide(task_text)) == 1;
}

}  // namespace zq
