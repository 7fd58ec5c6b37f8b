// The commands the extension can name in "funcName", compared whole and
// case-sensitively, in table order.
#ifndef ZQ_HOST_COMMAND_TABLE_H_
#define ZQ_HOST_COMMAND_TABLE_H_

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

#include "policy/host_settings.h"

namespace zq {

// What a row puts into the reply besides "retVal".
enum class ReplyKind {
  kRetVal,       // "retVal" = the handler's result
  kBoolValue,    // on success, a value object with a boolean "value"
  kTextValue,    // on success, a value object with a string "value"
  kBlackList,    // "retVal" true and a "blackList" only when there are entries
  kInfo,         // on success, extra string members in the result object
  kNoReply,      // the handler runs; nothing is written
  kStopReading,  // no reply, and the conversation ends
};

// What a handler hands back besides its success flag.
struct HandlerOutput {
  bool flag = false;
  std::string text;
  std::vector<std::string> entries;
  std::vector<std::pair<std::string, std::string>> result_members;
};

struct CommandRow {
  const char* name;
  // Rows that read arguments look "paramters" up on the request itself,
  // which adds it as null when absent.
  bool reads_params;
  ReplyKind reply;
  // `params` is a copy of "paramters"; a position past its end reads as null.
  // Throws (from the JSON library) when an argument has the wrong type.
  bool (*handler)(CHostSettings& settings, const Json::Value& params, HandlerOutput& output);
};

const std::vector<CommandRow>& CommandTable();

// Argument readers: null reads as "", false and 0; conversions are the JSON
// library's (true -> "true", 5 -> "5", non-zero number -> true).
std::string TextAt(const Json::Value& params, Json::ArrayIndex index);
bool FlagAt(const Json::Value& params, Json::ArrayIndex index);
int IntegerAt(const Json::Value& params, Json::ArrayIndex index);

}  // namespace zq

#endif  // ZQ_HOST_COMMAND_TABLE_H_
