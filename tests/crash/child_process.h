// A program that a test runs with an environment of its own: its input is a
// pipe the test may close, its output a pipe the test reads, its errors go
// to a file. Waiting has a generous limit, so that a hung child fails the
// test instead of stopping the run.
#ifndef ZQ_TESTS_CRASH_CHILD_PROCESS_H_
#define ZQ_TESTS_CRASH_CHILD_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace zq {

class ChildProcess {
 public:
  static constexpr int kLimitMs = 60000;

  // `environment` holds "NAME=value" entries. started() tells whether the
  // program could be run.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& stderr_path);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The next line of output without its end; empty at the end of output.
  std::string ReadLine();
  // The rest of the output.
  std::string ReadAll();
  void CloseInput();
  // The wait status (WIFSIGNALED, WEXITSTATUS...). A child that has not
  // ended within kLimitMs is killed with SIGKILL.
  int Wait();

 private:
  // Reads more output into buffered_; false at its end or after kLimitMs.
  bool ReadMore();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
  bool waited_ = false;
  int status_ = 0;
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

#endif  // ZQ_TESTS_CRASH_CHILD_PROCESS_H_
