#include "host/dispatcher.h"

#include <json/json.h>

#include <utility>

#include "host/command_table.h"
#include "host/framing.h"
#include "host/json_writer.h"
#include "host/request_text.h"

namespace zq {
namespace {

const CommandRow* FindCommand(std::string_view name) {
  for (const CommandRow& row : CommandTable()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

std::optional<std::string> ReplyText(const Json::Value& request, const Json::Value& result) {
  std::string text;
  text.reserve(256);  // a reply of most commands, written without growing
  AppendCompactJsonWith(request, "result", result, text);
  if (text.size() <= kMaxReplyBytes) return text;
  text.clear();
  AppendCompactJsonWith(request, "result", RetValResult(false), text);
  if (text.size() <= kMaxReplyBytes) return text;
  return std::nullopt;
}

DispatchResult Dispatch(std::string_view payload, CommandContext& context) {
  // Built once per thread that dispatches; each parse starts afresh.
  thread_local Json::Reader reader(Json::Features::all());
  const std::optional<std::string> repaired = RepairedRequestText(payload);
  if (repaired) payload = *repaired;
  Json::Value request;
  // Comments are allowed but not kept: no reply carries them.
  if (!reader.parse(payload.data(), payload.data() + payload.size(), request, false)) return {};
  const CommandRow* row = FindCommand(std::as_const(request)["funcName"].asString());
  if (row == nullptr) return {};

  static const Json::Value kNoParams;
  const Json::Value& params = row->reads_params ? request["paramters"] : kNoParams;
  HandlerOutput output;
  const bool succeeded = row->handler(context, params, output);

  DispatchResult result;
  result.stop_reading = row->stops_reading;
  Json::Value scratch;
  if (const Json::Value* reply = row->reply(succeeded, output, scratch)) {
    result.reply = ReplyText(request, *reply);
  }
  return result;
}

}  // namespace

DispatchResult DispatchRequest(std::string_view payload, CommandContext& context) {
  context.host.NextRequest();
  try {
    return Dispatch(payload, context);
  } catch (...) {
    // Too deep, not an object, or an argument of the wrong type: treated
    // like text that does not parse.
    return {};
  }
}

}  // namespace zq
