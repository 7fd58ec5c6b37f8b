/*
 * Implements Aria2Link on Linux. Settings reads a size-capped ini file from the config folder, and
 * NewGid makes random 16-hex-digit GIDs. Connect reads or creates the secret, then asks the
 * configured host and port for aria2.getVersion. Only when the port refuses connections and the
 * settings allow it does Connect write a private session file and configuration, start aria2c
 * detached, and poll until it answers. The returned connection carries an endpoint only on
 * success; otherwise its detail holds the reason.
 */
#include "aria2_agent/linux/aria2_link_linux.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <memory>

#include "aria2_agent/linux/aria2_launcher_linux.h"
#include "aria2_agent/linux/http_rpc_linux.h"
#include "aria2_agent/linux/secret_file_linux.h"
#include "aria2_agent/linux/user_folders_linux.h"

namespace zq {
namespace {

std::string AgentConfigFolder() { return ConfigHome() + "/quorrel"; }

std::string ReadSmallFile(const std::string& path, size_t limit) {
  // A file that cannot be opened reads as "", the same as an empty one. O_NONBLOCK keeps the open
  // from waiting when the path is a FIFO.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string text(limit, '\0');
  size_t have = 0;
  while (have < limit) {
    const ssize_t got = read(fd, &text[have], limit - have);
    // A read error or end of file stops the loop and keeps what was read; anything past limit is
    // ignored.
    if (got <= 0) break;
    have += static_cast<size_t>(got);
  }
  close(fd);
  text.resize(have);
  return text;
}

// aria2's version when `endpoint` answers aria2.getVersion with our
// secret; `*answered` tells whether anything readable came back.
bool AskVersion(RpcEndpoint& endpoint, const std::string& token, std::string* version, bool* answered) {
  Json::Value params(Json::arrayValue);
  params.append("token:" + token);
  // Any JSON object counts as an answer, even an error, which is how a wrong secret is told apart
  // from silence.
  const Json::Value response = endpoint.Call(RpcRequest("aria2.getVersion", params));
  *answered = response.isObject();
  const Json::Value& result = response["result"];
  if (!result.isObject() || !result["version"].isString()) return false;
  *version = result["version"].asString();
  return true;
}

void Sleep(int ms) {
  // For example, 1500 ms becomes {1, 500000000}.
  timespec pause{ms / 1000, (ms % 1000) * 1000L * 1000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

AgentSettings LinuxAria2Link::Settings() {
  // A missing file parses as empty text.
  return ParseAgentSettings(ReadSmallFile(AgentConfigFolder() + "/aria2_agent.ini", kMaxSettingsBytes));
}

std::string LinuxAria2Link::DownloadFolder(const AgentSettings& settings) {
  return settings.download_folder.empty() ? UserDownloadFolder() : settings.download_folder;
}

std::string LinuxAria2Link::Aria2cPath() { return FindProgram("aria2c"); }

std::string LinuxAria2Link::NewGid() {
  unsigned char bytes[8] = {};
  while (true) {
    if (!RandomBytes(bytes, sizeof(bytes))) {
      // No kernel randomness: unique enough within one process's batch.
      static unsigned long long counter = 0;
      // The pid in the high bits, XORed with the time and a per-process counter, is spread over
      // the 8 bytes from low to high.
      const unsigned long long value = (static_cast<unsigned long long>(getpid()) << 32) ^
                                       static_cast<unsigned long long>(time(nullptr)) ^ ++counter;
      for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    std::string gid;
    for (const unsigned char byte : bytes) {
      // Each byte becomes two hex digits, high nibble first: 0x3f gives "3f".
      gid += "0123456789abcdef"[byte >> 4];
      gid += "0123456789abcdef"[byte & 15];
    }
    // A GID made only of '0's is never returned; the loop draws again.
    if (gid != std::string(16, '0')) return gid;
  }
}

Aria2Connection LinuxAria2Link::Connect(const AgentSettings& settings) {
  Aria2Connection connection;
  const std::string secret_path =
      settings.secret_file.empty() ? AgentConfigFolder() + "/aria2_agent.secret" : settings.secret_file;
  // A secret that cannot be read or created ends here, with its detail and no endpoint.
  if (!ReadOrCreateSecret(secret_path, &connection.token, &connection.detail)) return connection;
  auto endpoint = std::make_unique<HttpRpcEndpoint>(settings.rpc_host, settings.rpc_port);
  const std::string where = settings.rpc_host + ":" + std::to_string(settings.rpc_port);
  bool answered = false;
  // An aria2 that already answers with this secret is used as it is, and nothing is started.
  if (AskVersion(*endpoint, connection.token, &connection.version, &answered)) {
    connection.endpoint = std::move(endpoint);
    return connection;
  }
  // Only a refused connection with no answer means the port is free; any other failure means
  // starting aria2 would not get the port.
  if (answered || !endpoint->refused()) {
    // Something holds the port: another program, or an aria2 with another
    // secret. Starting ours would not get the port.
    connection.detail = answered ? "the RPC on " + where + " refuses the secret or is not aria2's"
                                 : "the port " + where + " is held by a program that does not answer as aria2";
    return connection;
  }
  if (!settings.start_aria2) {
    connection.detail = "no aria2 answers on " + where + " and the settings say not to start one";
    return connection;
  }
  const std::string aria2c = Aria2cPath();
  if (aria2c.empty()) {
    connection.detail = "no aria2 answers on " + where + " and aria2c is not installed (package aria2)";
    return connection;
  }
  Aria2Options options;
  options.rpc_port = settings.rpc_port;
  options.secret = connection.token;
  options.download_folder = DownloadFolder(settings);
  // The session goes under the data folder and the configuration under the config folder, and both
  // must exist before anything is written.
  const std::string session_folder = DataHome() + "/quorrel";
  options.session_file = session_folder + "/aria2.session";
  const std::string config_path = AgentConfigFolder() + "/aria2_agent.conf";
  if (!MakePrivateFolders(session_folder) || !MakePrivateFolders(AgentConfigFolder())) {
    connection.detail = "cannot make " + session_folder + " or " + AgentConfigFolder();
    return connection;
  }
  // aria2 refuses to start on an input file that is not there.
  if (access(options.session_file.c_str(), F_OK) != 0) WritePrivateFile(options.session_file, "");
  // The configuration holds the secret, and WritePrivateFile gives it mode 0600.
  if (!WritePrivateFile(config_path, Aria2ConfigText(options))) {
    connection.detail = "cannot write " + config_path;
    return connection;
  }
  // StartDetached fills detail when it fails.
  if (!StartDetached(Aria2CommandLine(aria2c, config_path), &connection.detail)) return connection;
  // Polls every 100 ms with the same endpoint; with kStartWaitMs at 3000 that makes at most 30
  // tries.
  for (int waited = 0; waited < kStartWaitMs; waited += 100) {
    if (AskVersion(*endpoint, connection.token, &connection.version, &answered)) {
      connection.endpoint = std::move(endpoint);
      connection.detail.clear();
      return connection;
    }
    // An answer without a version means a wrong secret or not aria2, so waiting longer would not
    // help.
    if (answered) break;
    Sleep(100);
  }
  // Also reached after the break, which overwrites any detail from the tries.
  connection.detail = "aria2c was started but its RPC on " + where + " does not answer";
  return connection;
}

}  // namespace zq
