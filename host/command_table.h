// The commands the extension can name in "funcName", compared whole and
// case-sensitively, in table order.
#ifndef ZQ_HOST_COMMAND_TABLE_H_
#define ZQ_HOST_COMMAND_TABLE_H_

#include <json/json.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/host_context.h"
#include "host/replies.h"

namespace zq {

// Runs one command's handler with its arguments taken from `params`, the
// request's "paramters" (a position past its end reads as null). Throws (from the
// JSON library) when an argument has the wrong type.
using CommandHandler = bool (*)(CommandContext& context, const Json::Value& params, HandlerOutput& output);

struct CommandRow {
  std::string_view name;
  // Rows that read arguments look "paramters" up on the request itself,
  // which adds it as null when absent.
  bool reads_params;
  CommandHandler handler;
  ReplyBuilder reply;
  // Only "ChromeQuit": the conversation ends after it.
  bool stops_reading = false;
};

const std::vector<CommandRow>& CommandTable();

// Argument readers: null reads as "", false and 0; conversions are the JSON
// library's (true -> "true", 5 -> "5", non-zero number -> true).
std::string TextAt(const Json::Value& params, Json::ArrayIndex index);
bool FlagAt(const Json::Value& params, Json::ArrayIndex index);
int IntegerAt(const Json::Value& params, Json::ArrayIndex index);

}  // namespace zq

#endif  // ZQ_HOST_COMMAND_TABLE_H_
