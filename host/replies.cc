#include "host/replies.h"

namespace zq {
namespace {

Json::Value ResultObject(bool succeeded) {
  Json::Value result(Json::objectValue);
  result["retVal"] = succeeded;
  return result;
}

// The result object alone, or followed by one object holding `name`.
Json::Value ResultArray(bool succeeded, const char* name = nullptr, Json::Value value = Json::Value()) {
  Json::Value array(Json::arrayValue);
  array.append(ResultObject(succeeded));
  if (name != nullptr) {
    Json::Value object(Json::objectValue);
    object[name] = std::move(value);
    array.append(std::move(object));
  }
  return array;
}

}  // namespace

std::optional<Json::Value> RetValReply(bool succeeded, const HandlerOutput&) { return ResultArray(succeeded); }

std::optional<Json::Value> BoolValueReply(bool succeeded, const HandlerOutput& output) {
  if (!succeeded) return ResultArray(false);
  return ResultArray(true, "value", output.flag);
}

std::optional<Json::Value> TextValueReply(bool succeeded, const HandlerOutput& output) {
  if (!succeeded) return ResultArray(false);
  return ResultArray(true, "value", output.text);
}

std::optional<Json::Value> BlackListReply(bool succeeded, const HandlerOutput& output) {
  if (!succeeded || output.entries.empty()) return ResultArray(false);
  Json::Value list(Json::arrayValue);
  for (const std::string& entry : output.entries) list.append(entry);
  return ResultArray(true, "blackList", std::move(list));
}

std::optional<Json::Value> InfoReply(bool succeeded, const HandlerOutput& output) {
  Json::Value array = ResultArray(succeeded);
  if (succeeded) {
    for (const auto& [name, text] : output.result_members) array[0][name] = text;
  }
  return array;
}

std::optional<Json::Value> NoReply(bool, const HandlerOutput&) { return std::nullopt; }

}  // namespace zq
