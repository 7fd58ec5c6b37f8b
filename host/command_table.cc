/*
 * Maps each command name the extension sends to a handler and a reply builder. Each Run handler
 * reads its positional arguments with TextAt, FlagAt or IntegerAt and calls one function on the
 * context's settings or host objects. Any data it returns goes into HandlerOutput, and its bool
 * becomes the success the row's reply builder sees. CommandTable keeps the rows in one
 * function-local static vector, which the dispatcher searches front to back by exact name. A row
 * also says whether the request's "paramters" are read and whether the conversation ends after it.
 */
#include "host/command_table.h"

#include "bridge/download_handoff.h"
#include "env/quorrel_info.h"
#include "policy/config_commands.h"
#include "policy/monitor_filter.h"
#include "report/feedback.h"
#include "report/stat_reporter.h"

namespace zq {
namespace {

// The five strings go into result_members whether or not GetQuorrelInfo succeeds, and InfoReply
// decides what to send. In the dispatcher test the reply shows them next to "retVal", with the
// keys in sorted order.
bool RunGetQuorrelInfo(CommandContext& context, const Json::Value&, HandlerOutput& output) {
  std::string manager_version, peer_id, os_version, native_version, parent_process;
  const bool succeeded = GetQuorrelInfo(context.host.platform, manager_version, peer_id, os_version,
                                        native_version, parent_process);
  output.result_members = {{"quorrelVersion", manager_version}, {"peerId", peer_id},
                           {"osVersion", os_version},           {"nativeVersion", native_version},
                           {"parentProcess", parent_process}};
  return succeeded;
}

// The switch itself is returned as the success value, so RetValReply reports a disabled plugin as
// "retVal":false.
bool RunGetPluginEnabled(CommandContext& context, const Json::Value&, HandlerOutput&) {
  return context.settings.GetPluginEnabled();
}

// The answer goes into output.flag, which BoolValueReply sends as "value"; the return value is
// only success. In the test, ["MonitorIE"] gives retVal true and value true.
bool RunGetIsMonitorProtocol(CommandContext& context, const Json::Value& params, HandlerOutput& output) {
  return GetIsMonitorProtocol(context.host.monitor_config.Get(), context.host.monitor_filter, TextAt(params, 0), output.flag);
}

// The first argument names the filter, for example "FilterDemain"; its value comes back in
// output.text and is sent as "value".
bool RunGetFiters(CommandContext& context, const Json::Value& params, HandlerOutput& output) {
  return GetFiters(context.host.monitor_config.Get(), TextAt(params, 0), output.text);
}

bool RunSetFilters(CommandContext& context, const Json::Value& params, HandlerOutput& output) {
  // output.text is filled before the call, so the reply's "value" starts as the second argument
  // and SetFilters receives it through output.text. In the test, ".zip;" is echoed and lands as
  // ExtendNames in config.ini.
  output.text = TextAt(params, 1);
  return SetFilters(context.host.monitor_config.Get(), TextAt(params, 0), output.text);
}

bool RunGetBlackListWebsites(CommandContext& context, const Json::Value&, HandlerOutput& output) {
  // The entries become "blackList". In the test, a missing list file gives only "retVal":false.
  return context.settings.GetBlackListWebsites(output.entries);
}

bool RunGetBlackListPages(CommandContext& context, const Json::Value&, HandlerOutput& output) {
  return context.settings.GetBlackListPages(output.entries);
}

bool RunFeedback(CommandContext& context, const Json::Value&, HandlerOutput&) {
  return Feedback(context.host.platform);
}

// The argument is read as text, so a number is stored in its text form: [5] adds the line "5".
bool RunAddBlackListPage(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  return context.settings.AddBlackListPage(TextAt(params, 0));
}

bool RunRemoveBlackListPage(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  return context.settings.RemoveBlackListPage(TextAt(params, 0));
}

bool RunAddBlackListWebsite(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  return context.settings.AddBlackListWebsite(TextAt(params, 0));
}

bool RunRemoveBlackListWebsite(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  return context.settings.RemoveBlackListWebsite(TextAt(params, 0));
}

// FlagAt throws on a text argument such as "yes", so the setting is never written and the request
// gets no reply.
bool RunSetPluginEnabled(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  return context.settings.SetPluginEnabled(FlagAt(params, 0));
}

bool RunIsMoniterURL(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  // Both URLs are read as text; an empty second argument reads as "". The bool is sent as
  // "retVal".
  return IsMoniterURL(context.host.monitor_filter, TextAt(params, 0), TextAt(params, 1));
}

bool RunSendBhoLaunchSourceStat(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  // The integer comes first and the text second. In the test, [3,"a.zip"] results in one HTTP
  // request containing "val1=3&val2=.zip", sent when the host context is destroyed.
  return SendBhoLaunchSourceStat(context.host.platform, context.host.stat_reporter, IntegerAt(params, 0),
                                 TextAt(params, 1));
}

bool RunDownLoadByQuorrel(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  return DownLoadByQuorrel(context.host.platform, TextAt(params, 0));
}

bool RunIsDownloadURL(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  // Three text arguments. In the test, with "*.filtered.example" as the UI filter and a third
  // argument on filtered.example, the answer is retVal false.
  return IsDownloadURL(context.host.monitor_filter, TextAt(params, 0), TextAt(params, 1), TextAt(params, 2));
}

bool RunGetMoniterDynamicLinks(CommandContext& context, const Json::Value&, HandlerOutput&) {
  return context.settings.GetMoniterDynamicLinks();
}

bool RunSetMoniterDynamicLinks(CommandContext& context, const Json::Value& params, HandlerOutput&) {
  // The row uses NoReply, so the only trace of this request is the stored setting. In the test,
  // true writes "1" to ChromeMoniterCfg.
  return context.settings.SetMoniterDynamicLinks(FlagAt(params, 0));
}

// Does nothing itself: its row's stops_reading flag ends the conversation, and NoReply sends
// nothing.
bool RunChromeQuit(CommandContext&, const Json::Value&, HandlerOutput&) { return true; }

}  // namespace

// Uses the const operator[], so reading an argument never adds elements to the request that is
// echoed back.
std::string TextAt(const Json::Value& params, Json::ArrayIndex index) { return params[index].asString(); }

bool FlagAt(const Json::Value& params, Json::ArrayIndex index) { return params[index].asBool(); }

int IntegerAt(const Json::Value& params, Json::ArrayIndex index) { return params[index].asInt(); }

const std::vector<CommandRow>& CommandTable() {
  // Named values for the row's reads_params column.
  constexpr bool kReadsParams = true;
  constexpr bool kNoParams = false;
  // Built once on first call; C++ makes that initialization thread-safe, and the vector lives
  // until exit, so pointers to its rows stay valid. The names are all distinct. If a name were
  // repeated, the front-to-back search would only ever reach the first row.
  static const std::vector<CommandRow> table = {
      {"GetQuorrelInfo", kNoParams, RunGetQuorrelInfo, InfoReply},
      {"GetPluginEnabled", kNoParams, RunGetPluginEnabled, RetValReply},
      {"GetIsMonitorProtocol", kReadsParams, RunGetIsMonitorProtocol, BoolValueReply},
      {"GetFiters", kReadsParams, RunGetFiters, TextValueReply},
      {"SetFilters", kReadsParams, RunSetFilters, TextValueReply},
      {"GetBlackListWebsites", kNoParams, RunGetBlackListWebsites, BlackListReply},
      {"GetBlackListPages", kNoParams, RunGetBlackListPages, BlackListReply},
      {"Feedback", kNoParams, RunFeedback, RetValReply},
      {"AddBlackListPage", kReadsParams, RunAddBlackListPage, RetValReply},
      {"RemoveBlackListPage", kReadsParams, RunRemoveBlackListPage, RetValReply},
      {"AddBlackListWebsite", kReadsParams, RunAddBlackListWebsite, RetValReply},
      {"RemoveBlackListWebsite", kReadsParams, RunRemoveBlackListWebsite, RetValReply},
      {"SetPluginEnabled", kReadsParams, RunSetPluginEnabled, NoReply},
      {"IsMoniterURL", kReadsParams, RunIsMoniterURL, RetValReply},
      {"SendBhoLaunchSourceStat", kReadsParams, RunSendBhoLaunchSourceStat, NoReply},
      {"DownLoadByQuorrel", kReadsParams, RunDownLoadByQuorrel, NoReply},
      {"IsDownloadURL", kReadsParams, RunIsDownloadURL, RetValReply},
      {"GetMoniterDynamicLinks", kNoParams, RunGetMoniterDynamicLinks, RetValReply},
      {"SetMoniterDynamicLinks", kReadsParams, RunSetMoniterDynamicLinks, NoReply},
      {"ChromeQuit", kNoParams, RunChromeQuit, NoReply, /*stops_reading=*/true},
  };
  return table;
}

}  // namespace zq
