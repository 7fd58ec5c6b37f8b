// Starting aria2 for this user: its options in a configuration file only
// this user can read, so that the RPC secret never shows on a command
// line, and `aria2c --conf-path=FILE` run as a daemon that outlives the
// host.
#ifndef ZQ_ARIA2_AGENT_LINUX_ARIA2_LAUNCHER_LINUX_H_
#define ZQ_ARIA2_AGENT_LINUX_ARIA2_LAUNCHER_LINUX_H_

#include <string>
#include <vector>

namespace zq {

struct Aria2Options {
  int rpc_port = 0;
  std::string secret;
  std::string download_folder;
  std::string session_file;  // loaded at start, saved while running
};

// The configuration file's text.
std::string Aria2ConfigText(const Aria2Options& options);

// Writes `text` to `path` with mode 0600, replacing a file there at once.
bool WritePrivateFile(const std::string& path, const std::string& text);

// The command line: no option but the configuration file's path.
std::vector<std::string> Aria2CommandLine(const std::string& aria2c, const std::string& config_path);

// Runs the command line detached from the host: no descriptor of the host
// but /dev/null as its standard ones. Waits (bounded) for the first
// process, which ends once the daemon is forked. False when it could not
// run or failed.
bool StartDetached(const std::vector<std::string>& command_line, std::string* detail);

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_LINUX_ARIA2_LAUNCHER_LINUX_H_
