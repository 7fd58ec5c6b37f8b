// The kinds of reply a command gives: each builds the "result" array of the
// reply from the handler's success and outputs, or nothing for a command
// that answers nothing.
#ifndef ZQ_HOST_REPLIES_H_
#define ZQ_HOST_REPLIES_H_

#include <json/json.h>

#include <optional>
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

// The "result" array; nullopt when no reply is written.
using ReplyBuilder = std::optional<Json::Value> (*)(bool succeeded, const HandlerOutput& output);

// [{"retVal": succeeded}]
std::optional<Json::Value> RetValReply(bool succeeded, const HandlerOutput& output);
// On success, a value object after the result: {"value": flag}.
std::optional<Json::Value> BoolValueReply(bool succeeded, const HandlerOutput& output);
// On success, a value object after the result: {"value": text}.
std::optional<Json::Value> TextValueReply(bool succeeded, const HandlerOutput& output);
// "retVal" true and a black-list object {"blackList": [...]} only when the
// list has entries; an empty list answers like a failure.
std::optional<Json::Value> BlackListReply(bool succeeded, const HandlerOutput& output);
// On success, the handler's named strings inside the result object.
std::optional<Json::Value> InfoReply(bool succeeded, const HandlerOutput& output);
// The handler ran; nothing is written.
std::optional<Json::Value> NoReply(bool succeeded, const HandlerOutput& output);

}  // namespace zq

#endif  // ZQ_HOST_REPLIES_H_
