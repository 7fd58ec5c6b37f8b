#include "host/dispatcher.h"

#include <json/json.h>

#include <string>

#include "host/command_table.h"
#include "host/reader_thread.h"

namespace zq {
namespace {

const CommandRow* FindCommand(const std::string& name) {
  for (const CommandRow& row : CommandTable()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// Compact, non-ASCII written as is. Comments the reader collected would
// otherwise come back in the reply.
std::string WriteCompact(const Json::Value& value) {
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    b["commentStyle"] = "None";
    return b;
  }();
  return Json::writeString(builder, value);
}

// The reply text, or empty when even a bare failure would be too large for
// the browser.
std::string ReplyText(Json::Value& request, Json::Value result) {
  request["result"] = std::move(result);
  std::string text = WriteCompact(request);
  if (text.size() <= kMaxReplyBytes) return text;
  Json::Value failure(Json::objectValue);
  failure["retVal"] = false;
  request["result"] = Json::Value(Json::arrayValue);
  request["result"].append(failure);
  text = WriteCompact(request);
  return text.size() <= kMaxReplyBytes ? text : std::string();
}

bool Dispatch(std::string_view payload, CHostSettings& settings, ByteSink& out) {
  Json::Value result(Json::objectValue);
  result["retVal"] = false;
  Json::Value black_list(Json::objectValue);
  Json::Value value(Json::objectValue);
  bool reply_wanted = true;
  bool black_list_present = false;
  bool value_present = false;
  bool stop_reading = false;

  Json::Value request;
  Json::Reader reader(Json::Features::all());
  if (!reader.parse(payload.data(), payload.data() + payload.size(), request, true)) return false;

  const Json::Value& const_request = request;
  const CommandRow* row = FindCommand(const_request["funcName"].asString());
  if (row == nullptr) return false;

  Json::Value params;
  if (row->reads_params) params = request["paramters"];
  HandlerOutput output;
  const bool succeeded = row->handler(settings, params, output);

  switch (row->reply) {
    case ReplyKind::kRetVal:
      result["retVal"] = succeeded;
      break;
    case ReplyKind::kBoolValue:
    case ReplyKind::kTextValue:
      if (succeeded) {
        result["retVal"] = true;
        value["value"] = row->reply == ReplyKind::kBoolValue ? Json::Value(output.flag)
                                                             : Json::Value(output.text);
        value_present = true;
      }
      break;
    case ReplyKind::kBlackList:
      if (succeeded) {
        for (const std::string& entry : output.entries) {
          result["retVal"] = true;
          black_list["blackList"].append(entry);
          black_list_present = true;
        }
      }
      break;
    case ReplyKind::kInfo:
      if (succeeded) {
        result["retVal"] = true;
        for (const auto& [name, text] : output.result_members) result[name] = text;
      }
      break;
    case ReplyKind::kNoReply:
      reply_wanted = false;
      break;
    case ReplyKind::kStopReading:
      reply_wanted = false;
      stop_reading = true;
      break;
  }

  if (reply_wanted) {
    Json::Value reply_result(Json::arrayValue);
    reply_result.append(std::move(result));
    if (black_list_present) reply_result.append(std::move(black_list));
    if (value_present) reply_result.append(std::move(value));
    const std::string text = ReplyText(request, std::move(reply_result));
    if (!text.empty()) SendReply(out, text);
  }
  return stop_reading;
}

}  // namespace

bool DispatchRequest(std::string_view payload, CHostSettings& settings, ByteSink& out) {
  try {
    return Dispatch(payload, settings, out);
  } catch (...) {
    // Too deep, not an object, or an argument of the wrong type: treated
    // like text that does not parse.
    return false;
  }
}

}  // namespace zq
