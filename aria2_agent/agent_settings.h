// The agent's settings: section [aria2] of its INI file, every key
// optional. Parsing never fails: a bad value keeps its default, and text
// that is no INI at all gives the defaults.
#ifndef ZQ_ARIA2_AGENT_AGENT_SETTINGS_H_
#define ZQ_ARIA2_AGENT_AGENT_SETTINGS_H_

#include <string>
#include <string_view>

namespace zq {

inline constexpr int kDefaultRpcPort = 16800;

struct AgentSettings {
  std::string rpc_host = "127.0.0.1";  // loopback only
  int rpc_port = kDefaultRpcPort;
  std::string secret_file;      // empty: the default file
  std::string download_folder;  // empty: the user's download folder
  bool start_aria2 = true;
  int referer_field = 0;  // a task field 2..6 that becomes aria2's `referer`; 0: none
  int out_field = 0;      // a task field 2..6 that becomes aria2's `out`; 0: none
};

AgentSettings ParseAgentSettings(std::string_view text);

// True for 127.0.0.0/8 in dotted form and for ::1.
bool IsLoopbackAddress(std::string_view host);

}  // namespace zq

#endif  // ZQ_ARIA2_AGENT_AGENT_SETTINGS_H_
