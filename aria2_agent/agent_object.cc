#include "aria2_agent/agent_object.h"

#include <json/json.h>

#include <cctype>
#include <set>

#include "aria2_agent/batch_commit.h"

namespace zq {
namespace {

enum Method : int32_t { kGetInfo = 1, kAddTask4, kCommitTasks4, kCancelTasks, kCheckSetup };

struct MethodName {
  const char* name;
  Method id;
};
constexpr MethodName kMethods[] = {{"GetInfo", kGetInfo},
                                   {"AddTask4", kAddTask4},
                                   {"CommitTasks4", kCommitTasks4},
                                   {"CancelTasks", kCancelTasks},
                                   {"CheckSetup", kCheckSetup}};

// What aria2 fetches from when the setup check asks whether it takes a
// download; added paused and removed at once, so never fetched.
constexpr char kCheckUri[] = "http://127.0.0.1:9/quorrel-agent-check";

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsText(const qa_variant& value) {
  return value.type == QA_VT_STRING && (value.text != nullptr || value.text_bytes == 0);
}

std::string Text(const qa_variant& value) {
  return value.text_bytes == 0 ? std::string() : std::string(value.text, value.text_bytes);
}

// AddTask4's arguments in declared order: url, field 2, (empty), field 3,
// header, three numbers, field 4, field 6, field 5. Where each task field
// sits among them:
constexpr uint32_t kAddTaskArguments = 11;
constexpr uint32_t kFieldArgument[5] = {1, 3, 8, 10, 9};  // fields 2, 3, 4, 5, 6
bool IsNumberArgument(uint32_t declared) { return declared >= 5 && declared <= 7; }

// A referring page that could not break the request it goes into.
std::string SafeReferer(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "";
  }
  return text;
}

// aria2 takes `out` relative to the download folder: only the last path
// part is kept, so that a name cannot lead out of it.
std::string SafeFileName(const std::string& text) {
  const size_t slash = text.find_last_of("/\\");
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name == "." || name == "..") return "";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "";
  }
  return name;
}

void SetText(std::string& keep, const std::string& text, qa_variant* result) {
  keep = text;
  if (result) *result = qa_variant{QA_VT_STRING, 0, keep.c_str(), static_cast<uint32_t>(keep.size())};
}

void SetInt(int32_t value, qa_variant* result) {
  if (result) *result = qa_variant{QA_VT_INT32, value, nullptr, 0};
}

}  // namespace

bool IsAgentClassId(std::string_view class_id) { return SameIgnoringCase(class_id, kAgentClassId); }

bool AgentObject::LookUp(std::string_view name, int32_t* id) {
  for (const MethodName& method : kMethods) {
    if (SameIgnoringCase(name, method.name)) {
      *id = method.id;
      return true;
    }
  }
  return false;
}

int32_t AgentObject::Invoke(int32_t id, const qa_variant* args, uint32_t arg_count, qa_variant* result) {
  if (arg_count > 0 && args == nullptr) return -1;
  switch (id) {
    case kGetInfo:
      if (arg_count != 1 || !IsText(args[0])) return -1;
      // The agent is no manager with a peer ID of its own; the host then
      // reports none, as it does without a manager.
      SetText(answer_, "", result);
      return 0;
    case kAddTask4:
      return AddTask(args, arg_count);
    case kCommitTasks4:
      if (arg_count != 2 || args[0].type != QA_VT_INT32 || args[1].type != QA_VT_INT32) return -1;
      SetInt(Commit() ? 1 : 0, result);
      return 0;
    case kCancelTasks:
      if (arg_count != 0) return -1;
      queue_.clear();
      if (result) *result = qa_variant{QA_VT_EMPTY, 0, nullptr, 0};
      return 0;
    case kCheckSetup:
      if (arg_count != 0) return -1;
      SetText(answer_, CheckSetup(), result);
      return 0;
    default:
      return -1;
  }
}

int32_t AgentObject::AddTask(const qa_variant* args, uint32_t arg_count) {
  if (arg_count != kAddTaskArguments || queue_.size() >= kMaxQueuedTasks) return -1;
  // args[0] is the last argument.
  auto declared = [&](uint32_t index) -> const qa_variant& { return args[arg_count - 1 - index]; };
  for (uint32_t i = 0; i < arg_count; ++i) {
    const bool kind_ok = IsNumberArgument(i) ? declared(i).type == QA_VT_INT32 : IsText(declared(i));
    if (!kind_ok) return -1;
  }
  QueuedTask task;
  task.url = Text(declared(0));
  for (int field = 0; field < 5; ++field) task.fields[field] = Text(declared(kFieldArgument[field]));
  queue_.push_back(std::move(task));
  return 0;
}

bool AgentObject::Commit() {
  std::vector<QueuedTask> tasks;
  tasks.swap(queue_);  // the batch is handed over once, whatever comes of it
  if (tasks.empty()) return true;
  const AgentSettings settings = link_.Settings();
  Aria2Connection connection = link_.Connect(settings);
  if (!connection.endpoint) return false;
  Aria2Batch batch;
  batch.token = connection.token;
  batch.dir = link_.DownloadFolder(settings);
  std::set<std::string> gids;
  for (const QueuedTask& queued : tasks) {
    Aria2Task task;
    task.uri = queued.url;
    if (settings.referer_field >= 2) task.referer = SafeReferer(queued.fields[settings.referer_field - 2]);
    if (settings.out_field >= 2) task.out = SafeFileName(queued.fields[settings.out_field - 2]);
    batch.tasks.push_back(std::move(task));
    std::string gid = link_.NewGid();
    for (int tries = 0; gids.count(gid) != 0 && tries < 8; ++tries) gid = link_.NewGid();
    if (!gids.insert(gid).second) return false;
    batch.gids.push_back(gid);
  }
  return CommitBatch(*connection.endpoint, batch);
}

std::string AgentObject::CheckSetup() {
  const AgentSettings settings = link_.Settings();
  Json::Value report;
  report["aria2c"] = link_.Aria2cPath();
  Aria2Connection connection = link_.Connect(settings);
  report["rpc"] = connection.endpoint != nullptr;
  report["version"] = connection.version;
  const bool accepted = connection.endpoint && AcceptsUri(*connection.endpoint, connection.token, kCheckUri,
                                                          link_.NewGid());
  report["accepted"] = accepted;
  const std::string where = settings.rpc_host + ":" + std::to_string(settings.rpc_port);
  if (!connection.endpoint) {
    report["detail"] = connection.detail;
  } else if (accepted) {
    report["detail"] = "aria2 " + connection.version + " answers on " + where + " and accepts downloads";
  } else {
    report["detail"] = "aria2 answers on " + where + " but refused a test download";
  }
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  compact["emitUTF8"] = true;
  return Json::writeString(compact, report);
}

}  // namespace zq
