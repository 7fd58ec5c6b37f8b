#include "aria2_agent/batch_commit.h"

namespace zq {
namespace {

Json::Value Entry(const std::string& method, const std::string& token, const std::string& gid) {
  Json::Value call;
  call["methodName"] = method;
  call["params"].append("token:" + token);
  call["params"].append(gid);
  return call;
}

Json::Value AddPaused(const Aria2Batch& batch, size_t i) {
  const Aria2Task& task = batch.tasks[i];
  Json::Value options;
  options["pause"] = "true";
  options["gid"] = batch.gids[i];
  if (!batch.dir.empty()) options["dir"] = batch.dir;
  if (!task.referer.empty()) options["referer"] = task.referer;
  if (!task.out.empty()) options["out"] = task.out;
  Json::Value call;
  call["methodName"] = "aria2.addUri";
  call["params"].append("token:" + batch.token);
  Json::Value uris(Json::arrayValue);
  uris.append(task.uri);
  call["params"].append(uris);
  call["params"].append(options);
  return call;
}

// Whether one addUri result of a multicall is aria2 taking `gid`.
bool TookGid(const Json::Value& result, const std::string& gid) {
  return result.isArray() && result.size() == 1 && result[0].isString() && result[0].asString() == gid;
}

// A multicall of `method` with each GID; true when every call succeeded.
bool EachGid(RpcEndpoint& endpoint, const std::string& method, const std::string& token,
             const std::vector<std::string>& gids) {
  Json::Value calls(Json::arrayValue);
  for (const std::string& gid : gids) calls.append(Entry(method, token, gid));
  const std::vector<Json::Value> results = Multicall(endpoint, calls);
  if (results.size() != gids.size()) return false;
  for (const Json::Value& result : results) {
    if (!result.isArray() || result.size() != 1) return false;
  }
  return true;
}

// Takes the downloads out of aria2's queues and out of its list of stopped
// ones. Failures are expected for GIDs aria2 never took, and ignored.
void Discard(RpcEndpoint& endpoint, const std::string& token, const std::vector<std::string>& gids) {
  if (gids.empty()) return;
  EachGid(endpoint, "aria2.remove", token, gids);
  EachGid(endpoint, "aria2.removeDownloadResult", token, gids);
}

}  // namespace

Json::Value RpcRequest(const std::string& method, const Json::Value& params) {
  Json::Value request;
  request["jsonrpc"] = "2.0";
  request["id"] = "qa";
  request["method"] = method;
  request["params"] = params;
  return request;
}

std::vector<Json::Value> Multicall(RpcEndpoint& endpoint, const Json::Value& calls) {
  Json::Value params(Json::arrayValue);
  params.append(calls);
  const Json::Value response = endpoint.Call(RpcRequest("system.multicall", params));
  if (!response.isObject() || !response["result"].isArray() || response["result"].size() != calls.size()) return {};
  std::vector<Json::Value> results;
  for (const Json::Value& result : response["result"]) results.push_back(result);
  return results;
}

bool CommitBatch(RpcEndpoint& endpoint, const Aria2Batch& batch) {
  if (batch.tasks.empty()) return true;
  if (batch.gids.size() != batch.tasks.size()) return false;
  Json::Value calls(Json::arrayValue);
  for (size_t i = 0; i < batch.tasks.size(); ++i) calls.append(AddPaused(batch, i));
  const std::vector<Json::Value> results = Multicall(endpoint, calls);
  if (results.size() != batch.tasks.size()) {
    // No readable answer: aria2 may hold any of them, under our GIDs.
    Discard(endpoint, batch.token, batch.gids);
    return false;
  }
  std::vector<std::string> accepted;
  bool garbled = false;
  for (size_t i = 0; i < results.size(); ++i) {
    const Json::Value& result = results[i];
    if (TookGid(result, batch.gids[i])) {
      accepted.push_back(batch.gids[i]);
    } else if (!result.isObject() || !result.isMember("code")) {
      garbled = true;  // neither taken nor refused: aria2 may hold it
    }
  }
  if (accepted.size() != batch.gids.size()) {
    // A refused GID may name someone else's download: only ours are removed.
    Discard(endpoint, batch.token, garbled ? batch.gids : accepted);
    return false;
  }
  if (!EachGid(endpoint, "aria2.unpause", batch.token, batch.gids)) {
    Discard(endpoint, batch.token, batch.gids);
    return false;
  }
  return true;
}

bool AcceptsUri(RpcEndpoint& endpoint, const std::string& token, const std::string& uri, const std::string& gid) {
  Aria2Batch batch{token, "", {Aria2Task{uri, "", ""}}, {gid}};
  Json::Value calls(Json::arrayValue);
  calls.append(AddPaused(batch, 0));
  const std::vector<Json::Value> results = Multicall(endpoint, calls);
  const bool accepted = results.size() == 1 && TookGid(results[0], gid);
  Discard(endpoint, token, {gid});
  return accepted;
}

}  // namespace zq
