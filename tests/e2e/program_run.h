// A program other than the host that a test runs with an environment of its
// own: its input is a pipe the test may close, its output a pipe the test
// reads, its errors go to a file. Waiting has a generous limit, so that a
// hung program fails the test instead of stopping the run.
#ifndef ZQ_TESTS_E2E_PROGRAM_RUN_H_
#define ZQ_TESTS_E2E_PROGRAM_RUN_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace zq {

class Program {
 public:
  static constexpr int kLimitMs = 60000;

  // `environment` holds "NAME=value" entries; nullopt: this process's.
  // started() tells whether the program could be run.
  Program(const std::string& program, const std::vector<std::string>& arguments,
          const std::optional<std::vector<std::string>>& environment, const std::string& stderr_path);

  bool started() const { return process_ != nullptr; }
  long pid() const { return process_ ? process_->id() : -1; }

  // The next line of output without its end; empty at the end of output.
  std::string ReadLine();
  // The rest of the output.
  std::string ReadAll();
  void CloseInput();
  // How it ended. A program that has not ended within kLimitMs is killed.
  ChildExit Wait();

 private:
  // Reads more output into buffered_; false at its end or after kLimitMs.
  bool ReadMore();

  std::unique_ptr<ChildProcess> process_;
  std::string buffered_;
  bool output_ended_ = false;
};

// A program run to its end: what it printed and how it ended.
struct ToolRun {
  int status = -1;  // the exit status; -1 when killed by a signal
  std::string output;
  std::string errors;
};

// Runs `program` with closed input until it ends, its errors in the file
// at `stderr_path`.
ToolRun RunToTheEnd(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& stderr_path);

}  // namespace zq

#endif  // ZQ_TESTS_E2E_PROGRAM_RUN_H_
