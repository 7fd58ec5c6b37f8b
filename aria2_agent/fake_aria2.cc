/*
 * Keeps aria2's JSON-RPC in memory. Call takes a request, logs its method (a multicall as its
 * first method and a count) and looks up the Answer mode for it. From that mode it decides whether
 * the work is done, whether a reply comes back, and whether results are faulted, truncated or
 * replaced by numbers. Each real call goes to Run, which checks the token and then changes the
 * downloads map. A download moves from paused to active on unpause, from paused or active to
 * stopped on remove, and leaves the map when its result is removed. Faults are objects with code
 * and message, and Call tells them from results by those members.
 */
#include "aria2_agent/fake_aria2.h"

namespace zq {
namespace {

// The code is always 1. Call and its multicall branch recognise a fault by its "code" member, not
// by the value.
Json::Value Fault(const std::string& message) {
  Json::Value fault;
  fault["code"] = 1;
  fault["message"] = message;
  return fault;
}

// Successful multicall entries are wrapped in a one-element array and faults are not, so two added
// GIDs answer as [[gid1],[gid2]].
Json::Value Single(const Json::Value& value) {
  Json::Value wrapped(Json::arrayValue);
  wrapped.append(value);
  return wrapped;
}

}  // namespace

size_t FakeAria2::Count(State state) const {
  size_t count = 0;
  // A linear scan over every download, whatever its state.
  for (const auto& entry : downloads) count += entry.second.state == state ? 1 : 0;
  return count;
}

std::vector<std::string> FakeAria2::ActiveUris() const {
  std::vector<std::string> uris;
  for (const auto& entry : downloads) {
    if (entry.second.state == State::kActive) uris.push_back(entry.second.uri);
  }
  return uris;
}

// A fault object, or the result of the call.
Json::Value FakeAria2::Run(const std::string& method, const Json::Value& params) {
  // The token must be the first parameter, as "token:" + token. A missing or wrong token faults
  // before the method is even looked at, so unknown methods also answer Unauthorized.
  if (!params.isArray() || params.empty() || !params[0].isString() || params[0].asString() != "token:" + token) {
    return Fault("Unauthorized");
  }
  if (method == "aria2.getVersion") {
    Json::Value version;
    version["version"] = "1.37.0";
    return version;
  }
  // An absent parameter reads as null, so the isArray and isString checks below fail cleanly
  // instead of indexing past the end.
  const Json::Value& second = params.size() > 1 ? params[1] : Json::Value::nullSingleton();
  if (method == "aria2.addUri") {
    const Json::Value& options = params.size() > 2 ? params[2] : Json::Value::nullSingleton();
    // Exactly one string URI per addUri call, and the refuses predicate may reject it.
    if (!second.isArray() || second.size() != 1 || !second[0].isString() || refuses(second[0].asString())) {
      return Fault("No URI to download.");
    }
    // The GID must come from the options. Without one it is "" and fails the length check, and
    // reusing a GID still in the map also faults.
    const std::string gid = options.isObject() && options["gid"].isString() ? options["gid"].asString() : "";
    if (gid.size() != 16 || downloads.count(gid) != 0) return Fault("GID " + gid + " is not valid or not unique.");
    // Only the string "true" pauses; any other value, even a boolean true, adds the download as
    // active.
    const bool paused = options["pause"].isString() && options["pause"].asString() == "true";
    downloads[gid] = Download{second[0].asString(), options, paused ? State::kPaused : State::kActive};
    return gid;
  }
  // Every other method takes the GID as its second parameter and faults when the map has no such
  // GID.
  const std::string gid = second.isString() ? second.asString() : "";
  auto found = downloads.find(gid);
  if (found == downloads.end()) return Fault("GID " + gid + " is not found");
  Download& download = found->second;
  if (method == "aria2.unpause") {
    // Unpause works only from paused, so unpausing an active download or a URI in unpause_refused
    // faults.
    if (download.state != State::kPaused || unpause_refused.count(download.uri) != 0) {
      return Fault("GID " + gid + " cannot be unpaused now");
    }
    download.state = State::kActive;
    return gid;
  }
  if (method == "aria2.remove" || method == "aria2.forceRemove") {
    // Removing a paused or active download stops it, and removing it a second time faults.
    if (download.state == State::kStopped) return Fault("Active Download not found for GID " + gid);
    download.state = State::kStopped;
    return gid;
  }
  if (method == "aria2.removeDownloadResult") {
    // A result can be cleared only once the download is stopped, and clearing it erases the entry,
    // which is what leaves downloads empty after an undo.
    if (download.state != State::kStopped) return Fault("Could not remove download result of GID " + gid);
    downloads.erase(found);
    return "OK";
  }
  return Fault("No such method: " + method);
}

Json::Value FakeAria2::Call(const Json::Value& request) {
  const std::string method = request["method"].isString() ? request["method"].asString() : "";
  const Json::Value& params = request["params"];
  Json::Value response;
  response["id"] = request["id"];
  response["jsonrpc"] = "2.0";
  if (method != "system.multicall") {
    methods.push_back(method);
    // kSilent returns before Run, so nothing is done. kLost returns only after Run, so the work
    // stays done without a reply.
    const Answer answer = answers.count(method) ? answers[method] : Answer::kNormal;
    if (answer == Answer::kSilent) return Json::Value();
    const Json::Value result = answer == Answer::kUnauthorized ? Fault("Unauthorized") : Run(method, params);
    if (answer == Answer::kLost) return Json::Value();
    if (result.isObject() && result.isMember("code") && result.isMember("message")) {
      response["error"] = result;
    } else {
      // Garbling replaces only a successful result; faults still come back as errors.
      response["result"] = answer == Answer::kGarbled ? Json::Value(7) : result;
    }
    return response;
  }
  if (!params.isArray() || params.size() != 1 || !params[0].isArray()) {
    response["error"] = Fault("Bad multicall");
    return response;
  }
  const Json::Value& calls = params[0];
  // The first call's name keys both the log entry and the answer mode; an empty multicall logs
  // "system.multicall: x0".
  const std::string first = !calls.empty() && calls[0]["methodName"].isString() ? calls[0]["methodName"].asString() : "";
  methods.push_back("system.multicall:" + first + " x" + std::to_string(calls.size()));
  const Answer answer = answers.count(first) ? answers[first] : Answer::kNormal;
  if (answer == Answer::kSilent) return Json::Value();
  Json::Value results(Json::arrayValue);
  for (const Json::Value& call : calls) {
    const std::string name = call["methodName"].isString() ? call["methodName"].asString() : "";
    // kUnauthorized faults every call without running any of them.
    const Json::Value result = answer == Answer::kUnauthorized ? Fault("Unauthorized") : Run(name, call["params"]);
    const bool fault = result.isObject() && result.isMember("code");
    results.append(fault ? result : answer == Answer::kGarbled ? Json::Value(7) : Single(result));
  }
  // Every call has run and the whole reply is dropped.
  if (answer == Answer::kLost) return Json::Value();
  // Drops the last entry, so three calls answer with only two results.
  if (answer == Answer::kShort && !results.empty()) results.resize(results.size() - 1);
  response["result"] = results;
  return response;
}

}  // namespace zq
