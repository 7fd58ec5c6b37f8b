/*
 * Builds the "result" arrays of replies. Each builder starts from {"retVal": succeeded}, and on
 * success may append a second object or add members to the first. A result built from handler
 * output is moved into the caller's scratch and returned by address, so the pointer is valid only
 * while scratch lives and holds it. The two fixed arrays are function-local statics built on first
 * use.
 */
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

const Json::Value* Built(Json::Value& scratch, Json::Value result) {
  scratch = std::move(result);
  return &scratch;
}

}  // namespace

const Json::Value& RetValResult(bool succeeded) {
  // Function-local statics are initialised once, even across threads, so both arrays are built on
  // the first call and shared after it.
  static const Json::Value kSucceeded = ResultArray(true);
  static const Json::Value kFailed = ResultArray(false);
  return succeeded ? kSucceeded : kFailed;
}

const Json::Value* RetValReply(bool succeeded, const HandlerOutput&, Json::Value&) { return &RetValResult(succeeded); }

const Json::Value* BoolValueReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch) {
  if (!succeeded) return &RetValResult(false);
  return Built(scratch, ResultArray(true, "value", output.flag));
}

const Json::Value* TextValueReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch) {
  if (!succeeded) return &RetValResult(false);
  return Built(scratch, ResultArray(true, "value", output.text));
}

const Json::Value* BlackListReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch) {
  if (!succeeded || output.entries.empty()) return &RetValResult(false);
  Json::Value list(Json::arrayValue);
  for (const std::string& entry : output.entries) list.append(entry);
  return Built(scratch, ResultArray(true, "blackList", std::move(list)));
}

const Json::Value* InfoReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch) {
  if (!succeeded) return &RetValResult(false);
  Json::Value array = ResultArray(true);
  // Each named string goes into the first element: ("ver", "1") gives [{"retVal":true,"ver":"1"}].
  // A pair named "retVal" replaces the flag.
  for (const auto& [name, text] : output.result_members) array[0][name] = text;
  return Built(scratch, std::move(array));
}

const Json::Value* NoReply(bool, const HandlerOutput&, Json::Value&) { return nullptr; }

}  // namespace zq
