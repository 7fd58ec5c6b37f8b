#include "host/command_table.h"

#include "bridge/download_handoff.h"
#include "env/quorrel_info.h"
#include "policy/monitor_config.h"
#include "policy/monitor_filter.h"
#include "report/feedback.h"
#include "report/stat_reporter.h"

namespace zq {

std::string TextAt(const Json::Value& params, Json::ArrayIndex index) {
  return params[index].asString();
}

bool FlagAt(const Json::Value& params, Json::ArrayIndex index) { return params[index].asBool(); }

int IntegerAt(const Json::Value& params, Json::ArrayIndex index) { return params[index].asInt(); }

const std::vector<CommandRow>& CommandTable() {
  using P = const Json::Value&;
  using O = HandlerOutput&;
  using S = CHostSettings&;
  static const std::vector<CommandRow> table = {
      {"GetQuorrelInfo", false, ReplyKind::kInfo,
       [](S s, P, O o) {
         std::string manager_version, peer_id, os_version, native_version, parent_process;
         const bool succeeded =
             GetQuorrelInfo(s.platform(), manager_version, peer_id, os_version, native_version, parent_process);
         o.result_members = {{"quorrelVersion", manager_version}, {"peerId", peer_id},
                             {"osVersion", os_version},           {"nativeVersion", native_version},
                             {"parentProcess", parent_process}};
         return succeeded;
       }},
      {"GetPluginEnabled", false, ReplyKind::kRetVal,
       [](S s, P, O) { return s.GetPluginEnabled(); }},
      {"GetIsMonitorProtocol", true, ReplyKind::kBoolValue,
       [](S s, P p, O o) { return GetIsMonitorProtocol(s.platform(), TextAt(p, 0), o.flag); }},
      {"GetFiters", true, ReplyKind::kTextValue,
       [](S s, P p, O o) { return GetFiters(s.platform(), TextAt(p, 0), o.text); }},
      {"SetFilters", true, ReplyKind::kTextValue,
       [](S s, P p, O o) {
         o.text = TextAt(p, 1);
         return SetFilters(s.platform(), TextAt(p, 0), o.text);
       }},
      {"GetBlackListWebsites", false, ReplyKind::kBlackList,
       [](S s, P, O o) { return s.GetBlackListWebsites(o.entries); }},
      {"GetBlackListPages", false, ReplyKind::kBlackList,
       [](S s, P, O o) { return s.GetBlackListPages(o.entries); }},
      {"Feedback", false, ReplyKind::kRetVal, [](S s, P, O) { return Feedback(s.platform()); }},
      {"AddBlackListPage", true, ReplyKind::kRetVal,
       [](S s, P p, O) { return s.AddBlackListPage(TextAt(p, 0)); }},
      {"RemoveBlackListPage", true, ReplyKind::kRetVal,
       [](S s, P p, O) { return s.RemoveBlackListPage(TextAt(p, 0)); }},
      {"AddBlackListWebsite", true, ReplyKind::kRetVal,
       [](S s, P p, O) { return s.AddBlackListWebsite(TextAt(p, 0)); }},
      {"RemoveBlackListWebsite", true, ReplyKind::kRetVal,
       [](S s, P p, O) { return s.RemoveBlackListWebsite(TextAt(p, 0)); }},
      {"SetPluginEnabled", true, ReplyKind::kNoReply,
       [](S s, P p, O) { return s.SetPluginEnabled(FlagAt(p, 0)); }},
      {"IsMoniterURL", true, ReplyKind::kRetVal,
       [](S s, P p, O) { return IsMoniterURL(s.platform(), TextAt(p, 0), TextAt(p, 1)); }},
      {"SendBhoLaunchSourceStat", true, ReplyKind::kNoReply,
       [](S s, P p, O) { return SendBhoLaunchSourceStat(s.platform(), IntegerAt(p, 0), TextAt(p, 1)); }},
      {"DownLoadByQuorrel", true, ReplyKind::kNoReply,
       [](S s, P p, O) { return DownLoadByQuorrel(s.platform(), TextAt(p, 0)); }},
      {"IsDownloadURL", true, ReplyKind::kRetVal,
       [](S s, P p, O) { return IsDownloadURL(s.platform(), TextAt(p, 0), TextAt(p, 1), TextAt(p, 2)); }},
      {"GetMoniterDynamicLinks", false, ReplyKind::kRetVal,
       [](S s, P, O) { return s.GetMoniterDynamicLinks(); }},
      {"SetMoniterDynamicLinks", true, ReplyKind::kNoReply,
       [](S s, P p, O) { return s.SetMoniterDynamicLinks(FlagAt(p, 0)); }},
      {"ChromeQuit", false, ReplyKind::kStopReading, [](S, P, O) { return true; }},
  };
  return table;
}

}  // namespace zq
