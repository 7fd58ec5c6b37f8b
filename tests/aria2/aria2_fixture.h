// A tree for the agent's end-to-end tests: the host's folders, the agent
// registered machine-wide in the tree's system root, its settings with a
// port of the test's own, and the aria2 that the agent starts there,
// stopped when the tree goes.
#ifndef ZQ_TESTS_ARIA2_ARIA2_FIXTURE_H_
#define ZQ_TESTS_ARIA2_ARIA2_FIXTURE_H_

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "tests/e2e/host_process.h"

namespace zq {

class Aria2Tree {
 public:
  Aria2Tree();
  ~Aria2Tree();

  const HostTree& host_tree() const { return tree_; }
  int port() const { return port_; }
  std::string config_home() const { return tree_.root() + "/config"; }
  std::string downloads() const { return tree_.root() + "/downloads"; }
  std::string secret_path() const { return config_home() + "/quorrel/aria2_agent.secret"; }
  std::string conf_path() const { return config_home() + "/quorrel/aria2_agent.conf"; }

  // Replaces the settings file: the port and download folder, then `lines`.
  void WriteSettings(const std::string& lines = "", int port = 0);
  // The host's environment, then `extra`.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;

  // The aria2c processes started for this tree.
  std::vector<long> Aria2Pids() const;
  // Shuts them down: over RPC, then by signal; waits until they are gone.
  void StopAria2();

  // A call to the tree's aria2 with the agent's secret; null when it does
  // not answer.
  Json::Value Rpc(const std::string& method, Json::Value params = Json::Value(Json::arrayValue)) const;
  // The URIs of every download aria2 holds: active, waiting and stopped.
  std::vector<std::string> HeldUris() const;
  // Waits (bounded) until `name` in the download folder holds `content`
  // and aria2 has finished it.
  bool WaitForDownload(const std::string& name, const std::string& content) const;
  // The files in the download folder.
  std::vector<std::string> DownloadedFiles() const;

  // The agent library loaded into this process with the tree's
  // environment (and `extra` entries): the URLs queued and committed,
  // CommitTasks4's answer; -1 when a call failed.
  int DirectCommit(const std::vector<std::string>& urls, const std::vector<std::string>& extra = {}) const;
  // CheckSetup's answer, parsed.
  Json::Value DirectCheckSetup(const std::vector<std::string>& extra = {}) const;

 private:
  HostTree tree_;
  int port_;
};

// The batch text the extension sends for `urls`, every other field "null".
std::string BatchText(const std::vector<std::string>& urls);

}  // namespace zq

#endif  // ZQ_TESTS_ARIA2_ARIA2_FIXTURE_H_
