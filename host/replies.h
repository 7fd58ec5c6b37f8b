// The kinds of reply a command gives: each gives the "result" array of the
// reply from the handler's success and outputs, or nothing for a command
// that answers nothing. A result that depends on the outputs is built into
// the caller's `scratch`; the fixed ones are shared, built once.
#ifndef ZQ_HOST_REPLIES_H_
#define ZQ_HOST_REPLIES_H_

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

namespace zq {

// What a handler hands back besides its success flag.
struct HandlerOutput {
  bool flag = false;
  std::string text;
  std::vector<std::string> entries;
  std::vector<std::pair<std::string, std::string>> result_members;
};

// The "result" array; nullptr when no reply is written.
using ReplyBuilder = const Json::Value* (*)(bool succeeded, const HandlerOutput& output, Json::Value& scratch);

// [{"retVal": succeeded}], built once for each value.
const Json::Value& RetValResult(bool succeeded);

// [{"retVal": succeeded}]
const Json::Value* RetValReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch);
// On success, a value object after the result: {"value": flag}.
const Json::Value* BoolValueReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch);
// On success, a value object after the result: {"value": text}.
const Json::Value* TextValueReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch);
// "retVal" true and a black-list object {"blackList": [...]} only when the
// list has entries; an empty list answers like a failure.
const Json::Value* BlackListReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch);
// On success, the handler's named strings inside the result object.
const Json::Value* InfoReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch);
// The handler ran; nothing is written.
const Json::Value* NoReply(bool succeeded, const HandlerOutput& output, Json::Value& scratch);

}  // namespace zq

#endif  // ZQ_HOST_REPLIES_H_
