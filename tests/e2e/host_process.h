// Runs the real zq_ext_chrome over pipes inside a temporary tree of its own
// (HOME, XDG_DATA_HOME, TMPDIR, QUORREL_SYSROOT), as a browser would.
#ifndef ZQ_TESTS_E2E_HOST_PROCESS_H_
#define ZQ_TESTS_E2E_HOST_PROCESS_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/frame_pipe.h"

namespace zq {

// A temporary tree, removed when the object goes.
class HostTree {
 public:
  HostTree();
  ~HostTree();

  const std::string& root() const { return root_; }
  std::string home() const { return root_ + "/home"; }
  std::string data_home() const { return root_ + "/data"; }
  std::string temp() const { return root_ + "/tmp"; }
  std::string sysroot() const { return root_ + "/sysroot"; }
  std::string bho() const { return data_home() + "/Quorrel Network/Quorrel/BHO"; }

  void CreateBho() const;
  // The environment a host gets: the tree's variables, PATH, the sanitizer
  // settings of the test run, and `extra`, which replaces any of them.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;

 private:
  std::string root_;
};

void WriteFile(const std::string& path, const std::string& content);
// nullopt when the file does not exist.
std::optional<std::string> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeFolders(const std::string& path);

// One host process. Replies are read with a time-out, so a hung host fails
// the test instead of hanging the run.
class Host {
 public:
  static constexpr int kReplyTimeoutMs = 20000;

  explicit Host(const HostTree& tree, const std::vector<std::string>& extra_environment = {});
  // Runs `program` with `arguments` in the host's place: a process that
  // starts the host itself, such as a shell.
  Host(const HostTree& tree, const std::string& program, const std::vector<std::string>& arguments,
       const std::vector<std::string>& extra_environment = {});
  ~Host();

  void Send(const std::string& payload);
  void SendRaw(const std::string& bytes);
  // The next reply, or "(end)", "(timeout)", "(cut short)".
  std::string NextReply(int timeout_ms = kReplyTimeoutMs);
  std::string Ask(const std::string& request) {
    Send(request);
    return NextReply();
  }
  // Sends `request`, then a probe, and checks that the probe's reply is the
  // next frame: `request` was answered with nothing.
  void ExpectNoReply(const std::string& request);
  // Closes the input and returns the exit status, checking that nothing
  // more was written.
  int Finish();
  // Peak resident memory of the host in KiB, from /proc.
  long PeakMemoryKiB() const;

  HostPipe& pipe() { return *pipe_; }
  const std::string& stderr_path() const { return stderr_path_; }

 private:
  std::string stderr_path_;
  std::unique_ptr<HostPipe> pipe_;
  int probes_ = 0;
};

}  // namespace zq

#endif  // ZQ_TESTS_E2E_HOST_PROCESS_H_
