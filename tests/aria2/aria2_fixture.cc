/*
 * Builds the per-test tree for the aria2 agent tests and drives the agent and aria2 from the test
 * process. The constructor registers the agent library under a class id in the tree's registry
 * files and writes settings that name a free port of the tree's own. Aria2Pids finds the aria2c
 * processes of this tree by the conf-path marker on their command line, and StopAria2, which the
 * destructor also runs, kills them. DirectCommit and DirectCheckSetup load the agent library into
 * this process under a temporarily set environment and call it as the host does, with the
 * arguments reversed. Rpc and HeldUris read aria2's state over JSON-RPC, using the secret file as
 * the token.
 */
#include "tests/aria2/aria2_fixture.h"

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "aria2_agent/linux/http_rpc_linux.h"
#include "platform/automation_abi.h"
#include "tests/aria2/file_server.h"
#include "tests/e2e/request_texts.h"

namespace zq {
namespace {

constexpr char kClassId[] = "{6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13}";

void SleepMs(int ms) {
  // Splits milliseconds into seconds and nanoseconds: 1500 gives {1, 500000000}.
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Sets environment entries for as long as it lives.
class ScopedEnvironment {
 public:
  // Each entry is "NAME=value". Whether the name was set, and its old value, are saved before
  // setenv overwrites it, so the destructor can put it back.
  explicit ScopedEnvironment(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      const size_t equals = entry.find('=');
      const std::string name = entry.substr(0, equals);
      const char* old = getenv(name.c_str());
      saved_.push_back({name, old != nullptr, old ? old : ""});
      setenv(name.c_str(), entry.substr(equals + 1).c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    // Restores in reverse order, so when a name is set twice, the value saved first, which is the
    // original, is written last and wins.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had) {
        setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        unsetenv(it->name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// The agent library as the host loads it.
class AgentLibrary {
 public:
  AgentLibrary() {
    // RTLD_NOW resolves every symbol at load, so a missing one fails here and not at a later call.
    // When loading fails, object_ stays null and Invoke answers -1.
    handle_ = dlopen(ZQ_ARIA2_AGENT_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      ADD_FAILURE() << dlerror();
      return;
    }
    create_ = reinterpret_cast<qa_create_object_fn>(dlsym(handle_, QA_CREATE_OBJECT));
    lookup_ = reinterpret_cast<qa_get_id_of_name_fn>(dlsym(handle_, QA_GET_ID_OF_NAME));
    invoke_ = reinterpret_cast<qa_invoke_fn>(dlsym(handle_, QA_INVOKE));
    release_ = reinterpret_cast<qa_release_fn>(dlsym(handle_, QA_RELEASE));
    // The object is only created when the create symbol was found; a null object fails the test
    // but does not stop it.
    object_ = create_ ? create_(kClassId) : nullptr;
    if (!object_) ADD_FAILURE() << "no agent object";
  }
  ~AgentLibrary() {
    // The object is released before dlclose, because the release code lives in the library being
    // closed.
    if (object_) release_(object_);
    if (handle_) dlclose(handle_);
  }
  // The call's status; `result` as answered.
  int32_t Invoke(const char* name, const std::vector<qa_variant>& declared, qa_variant* result) {
    int32_t id = 0;
    if (!object_ || lookup_(object_, name, &id) != 0) return -1;
    // The agent receives arguments last first, so a declared {a, b, c} is passed as {c, b, a}.
    std::vector<qa_variant> args(declared.rbegin(), declared.rend());
    return invoke_(object_, id, args.data(), static_cast<uint32_t>(args.size()), result);
  }

 private:
  void* handle_ = nullptr;
  qa_create_object_fn create_ = nullptr;
  qa_get_id_of_name_fn lookup_ = nullptr;
  qa_invoke_fn invoke_ = nullptr;
  qa_release_fn release_ = nullptr;
  qa_object* object_ = nullptr;
};

// The variant points into the caller's string without copying it, so the string must outlive the
// call. DirectCommit keeps url, empty, header and null_text alive across Invoke for this reason.
qa_variant Str(const std::string& text) {
  return qa_variant{QA_VT_STRING, 0, text.c_str(), static_cast<uint32_t>(text.size())};
}
qa_variant Int(int32_t value) { return qa_variant{QA_VT_INT32, value, nullptr, 0}; }

}  // namespace

std::string BatchText(const std::vector<std::string>& urls) {
  const std::string& m = kTaskMarker;
  // The text is "H", then the count, then each URL followed by five "null" fields, every field
  // ending in the marker: two URLs give H m 2 m url1 m null m ... m.
  std::string text = "H" + m + std::to_string(urls.size()) + m;
  for (const std::string& url : urls) text += url + m + "null" + m + "null" + m + "null" + m + "null" + m + "null" + m;
  return text;
}

Aria2Tree::Aria2Tree() : port_(FreePort()) {
  const std::string registry = tree_.sysroot() + "/etc/quorrel/registry";
  MakeFolders(registry);
  // Maps the ProgID to the class id, and the class id's InprocServer32 to the built library path,
  // in the registry files the host reads under the tree's sysroot.
  WriteFile(registry + "/HKCR.ini", std::string("[QuorrelAgent.Agent\\CLSID]\n@=") + kClassId + "\n[CLSID\\" +
                                        kClassId + "\\InprocServer32]\n@=" ZQ_ARIA2_AGENT_PATH "\n");
  MakeFolders(config_home() + "/quorrel");
  WriteSettings();
}

Aria2Tree::~Aria2Tree() { StopAria2(); }

void Aria2Tree::WriteSettings(const std::string& lines, int port) {
  // A port of 0 means the tree's own port_. Tests pass a FakeService port here to point the agent
  // at something that is not aria2.
  WriteFile(config_home() + "/quorrel/aria2_agent.ini", "[aria2]\nrpc-port=" + std::to_string(port ? port : port_) +
                                                            "\ndownload-folder=" + downloads() + "\n" + lines);
}

std::vector<std::string> Aria2Tree::Environment(const std::vector<std::string>& extra) const {
  // XDG_CONFIG_HOME sends the agent to config_home, where its settings, secret and conf files are.
  std::vector<std::string> environment = tree_.Environment({"XDG_CONFIG_HOME=" + config_home()});
  return MergeEnvironment(std::move(environment), extra);
}

std::vector<long> Aria2Tree::Aria2Pids() const {
  std::vector<long> pids;
  const std::string marker = "--conf-path=" + conf_path();
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only /proc entries whose names are all digits are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command_line = ReadFile("/proc/" + name + "/cmdline").value_or("");
    // cmdline separates arguments with NUL bytes. Turning them into spaces lets find match the
    // marker, and matching this tree's own conf path keeps out the aria2 processes of other tests.
    std::replace(command_line.begin(), command_line.end(), '\0', ' ');
    if (command_line.find(marker) != std::string::npos) pids.push_back(std::stol(name));
  }
  return pids;
}

void Aria2Tree::StopAria2() {
  // By signal: aria2's own shutdown takes seconds, and nothing of its
  // session is needed after the test.
  for (const long pid : Aria2Pids()) kill(static_cast<pid_t>(pid), SIGKILL);
  // Polls for up to 10 s, in 100 ms steps, until the killed processes are gone from /proc.
  for (int waited = 0; waited < 10000 && !Aria2Pids().empty(); waited += 100) SleepMs(100);
  EXPECT_TRUE(Aria2Pids().empty()) << "an aria2 of the test outlives it";
}

Json::Value Aria2Tree::Rpc(const std::string& method, Json::Value params) const {
  const std::string secret = Trimmed(ReadFile(secret_path()).value_or(""));
  Json::Value full(Json::arrayValue);
  // aria2's RPC secret is passed as the first parameter, in the form "token:<secret>".
  full.append("token:" + secret);
  for (const Json::Value& param : params) full.append(param);
  HttpRpcEndpoint endpoint("127.0.0.1", port_);
  return endpoint.Call(RpcRequest(method, full));
}

std::vector<std::string> Aria2Tree::HeldUris() const {
  std::vector<std::string> uris;
  Json::Value keys(Json::arrayValue);
  keys.append("files");
  for (const char* method : {"aria2.tellActive", "aria2.tellWaiting", "aria2.tellStopped"}) {
    Json::Value params(Json::arrayValue);
    // tellActive takes only the keys. tellWaiting and tellStopped also take an offset of 0 and a
    // count of 1000, which covers the thousand-link batch.
    if (std::string(method) != "aria2.tellActive") {
      params.append(0);
      params.append(1000);
    }
    params.append(keys);
    const Json::Value response = Rpc(method, params);
    // A list that does not answer with an array records a failure and is skipped, so the URIs of
    // the other lists are still returned.
    if (!response["result"].isArray()) {
      ADD_FAILURE() << method << " did not answer";
      continue;
    }
    for (const Json::Value& download : response["result"]) {
      for (const Json::Value& file : download["files"]) {
        for (const Json::Value& uri : file["uris"]) uris.push_back(uri["uri"].asString());
      }
    }
  }
  return uris;
}

bool Aria2Tree::WaitForDownload(const std::string& name, const std::string& content) const {
  const std::string path = downloads() + "/" + name;
  for (int waited = 0; waited < 60000; waited += 100) {
    // A file can exist with only part of its content while aria2's .aria2 control file is beside
    // it. Requiring both that the control file is gone and that the content matches means the
    // download is complete.
    if (!FileExists(path + ".aria2") && ReadFile(path) == content) return true;
    SleepMs(100);
  }
  return false;
}

std::vector<std::string> Aria2Tree::DownloadedFiles() const {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overload makes a missing download folder give an empty list instead of
  // throwing. The names are sorted so tests can compare them with a fixed vector.
  for (const auto& entry : std::filesystem::directory_iterator(downloads(), error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

int Aria2Tree::DirectCommit(const std::vector<std::string>& urls, const std::vector<std::string>& extra) const {
  ScopedEnvironment environment(Environment(extra));
  AgentLibrary agent;
  const std::string empty, header = "H", null_text = "null";
  for (const std::string& url : urls) {
    // Eleven arguments in declared order, with the URL first and the header text "H" fifth.
    const std::vector<qa_variant> args = {Str(url),       Str(null_text), Str(empty),     Str(null_text),
                                          Str(header),    Int(-1),        Int(0),         Int(-1),
                                          Str(null_text), Str(null_text), Str(null_text)};
    // The result pointer is null because AddTask4's answer is not needed; only a failed call
    // status ends the commit with -1.
    if (agent.Invoke("AddTask4", args, nullptr) != 0) return -1;
  }
  qa_variant result{QA_VT_EMPTY, 0, nullptr, 0};
  // A commit whose call fails, or whose answer is not a 32-bit integer, counts as -1.
  if (agent.Invoke("CommitTasks4", {Int(0), Int(0)}, &result) != 0 || result.type != QA_VT_INT32) return -1;
  return result.int_value;
}

Json::Value Aria2Tree::DirectCheckSetup(const std::vector<std::string>& extra) const {
  ScopedEnvironment environment(Environment(extra));
  AgentLibrary agent;
  qa_variant result{QA_VT_EMPTY, 0, nullptr, 0};
  Json::Value report;
  // An empty Json value is returned when the call fails or does not answer with text.
  if (agent.Invoke("CheckSetup", {}, &result) != 0 || result.type != QA_VT_STRING) return report;
  Json::Reader().parse(std::string(result.text, result.text_bytes), report);
  return report;
}

}  // namespace zq
