// A batch handed to aria2 all or nothing: every task is added paused under
// a GID of our own, and started only once aria2 has taken all of them;
// otherwise the ones it took are removed again, so that a refused batch
// never starts a download and leaves nothing queued.
#ifndef ZQ_ARIA2_AGENT_BATCH_COMMIT_H_
#define ZQ_ARIA2_AGENT_BATCH_COMMIT_H_

#include <json/json.h>

#include <string>
#include <vector>

#include "aria2_agent/rpc_endpoint.h"

namespace zq {

struct Aria2Task {
  std::string uri;
  std::string referer;  // empty: none
  std::string out;      // a bare file name; empty: aria2 names the file
};

struct Aria2Batch {
  std::string token;  // the RPC secret, without "token:"
  std::string dir;    // where the files go; empty: aria2's own setting
  std::vector<Aria2Task> tasks;
  std::vector<std::string> gids;  // one per task, 16 hex digits, unique
};

// Hands the batch over. True only when aria2 took every task and started
// all of them; false when it refused any, answered garbage or not at all,
// after removing whatever of the batch it may hold. An empty batch is true.
bool CommitBatch(RpcEndpoint& endpoint, const Aria2Batch& batch);

// Whether aria2 accepts `uri`: added paused under `gid` and removed at
// once, so nothing is downloaded.
bool AcceptsUri(RpcEndpoint& endpoint, const std::string& token, const std::string& uri, const std::string& gid);

// The per-call results of one system.multicall of `calls` (each
// {"methodName":..,"params":[..]}): one per call, [value] when it
// succeeded, a fault object when not. Empty when the answer is not one.
std::vector<Json::Value> Multicall(RpcEndpoint& endpoint, const Json::Value& calls);

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_BATCH_COMMIT_H_
