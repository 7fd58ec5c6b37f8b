// The end-to-end harness: the real zq_ext_chrome run over pipes as a browser
// runs it, in a folder tree of the test's own, on either system. The tree
// and the environment are the system's (tests/e2e/linux/, tests/e2e/win/);
// everything else here is shared, so that a test of a behaviour both
// systems have is written once.
#ifndef ZQ_TESTS_E2E_HOST_PROCESS_H_
#define ZQ_TESTS_E2E_HOST_PROCESS_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace zq {

// A temporary tree, removed when the object goes. On Linux the host finds
// all its folders in it (HOME, XDG_DATA_HOME, TMPDIR, QUORREL_SYSROOT). On
// Windows the host's folders are the user's, so the BHO folder is the real
// one, emptied when the tree is made and when it goes: trees there must not
// overlap in time.
class HostTree {
 public:
  HostTree();
  ~HostTree();
  HostTree(const HostTree&) = delete;
  HostTree& operator=(const HostTree&) = delete;

  const std::string& root() const { return root_; }
  // The BHO folder the host reads and writes; absent until CreateBho.
  const std::string& bho() const { return bho_; }
  std::string temp() const { return root_ + "/tmp"; }
  // Linux only: the folders the environment names.
  std::string home() const { return root_ + "/home"; }
  std::string data_home() const { return root_ + "/data"; }
  std::string sysroot() const { return root_ + "/sysroot"; }

  void CreateBho() const;
  // The environment a host gets: on Linux the tree's variables, PATH and the
  // sanitizer settings of the test run; on Windows this process's own. Then
  // `extra`, which replaces any entry of the same name.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;

 private:
  std::string root_;
  std::string bho_;
};

// A path of the build as the system names it: Wine shows the build's Unix
// paths on drive Z:.
std::string SystemPath(const std::string& build_path);

// Files by UTF-8 paths. ReadFile gives nullopt when the file does not exist.
void WriteFile(const std::string& path, const std::string& content);
std::optional<std::string> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeFolders(const std::string& path);
void RemoveTree(const std::string& path);

// "NAME=value" entries of `base`, each replaced by the entry of `extra` of
// the same name, then the other entries of `extra`.
std::vector<std::string> MergeEnvironment(std::vector<std::string> base, const std::vector<std::string>& extra);

// One host process. Replies are read with a time-out, so a hung host fails
// the test instead of hanging the run.
class Host {
 public:
  static constexpr int kReplyTimeoutMs = 60000;

  explicit Host(const HostTree& tree, const std::vector<std::string>& extra_environment = {});
  // Where the host's standard error goes: to the file stderr_path(), or
  // nowhere, the host starting without one.
  enum class Errors { kToFile, kNone };
  Host(const HostTree& tree, Errors errors, const std::vector<std::string>& extra_environment = {});
  // Runs `program` with `arguments` in the host's place: a process that
  // starts the host itself, such as a shell.
  Host(const HostTree& tree, const std::string& program, const std::vector<std::string>& arguments,
       const std::vector<std::string>& extra_environment = {}, Errors errors = Errors::kToFile);
  ~Host();

  void Send(const std::string& payload);
  void SendRaw(const std::string& bytes);
  // As SendRaw, but the host may already have stopped reading.
  bool Write(const std::string& bytes);
  // The next reply, or "(end)", "(timeout)", "(cut short)", or "(too large)"
  // for a frame above the browser's limit, after which nothing more is read.
  std::string NextReply(int timeout_ms = kReplyTimeoutMs);
  std::string Ask(const std::string& request) {
    Send(request);
    return NextReply();
  }
  // Sends `request`, then a probe, and checks that the probe's reply is the
  // next frame: `request` was answered with nothing.
  void ExpectNoReply(const std::string& request);
  // Closes the input, checks that nothing more is written, and returns the
  // exit status (Wait's) within `wait_ms`.
  int Finish(int wait_ms = kReplyTimeoutMs);

  void CloseInput();
  // Stops reading the host's output, as a browser that closed the port.
  void CloseOutput();
  // The exit status, 128 + the signal that ended it, or -1 when the host has
  // not ended within `timeout_ms` (it is then killed).
  int Wait(int timeout_ms);
  long pid() const;
  // Linux only: the host's peak resident memory in KiB, from /proc.
  long PeakMemoryKiB() const;

  const std::string& stderr_path() const { return stderr_path_; }

 private:
  std::string stderr_path_;
  std::unique_ptr<ChildProcess> process_;
  int probes_ = 0;
};

}  // namespace zq

#endif  // ZQ_TESTS_E2E_HOST_PROCESS_H_
