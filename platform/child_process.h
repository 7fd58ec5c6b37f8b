// A program started by this one with its standard input and output as pipes
// (a browser starting a host, a test, the setup program's probe). Used from
// one thread at a time, except that Write and Read may run on two threads.
// A program inherits its own pipe ends and standard error, never the pipes
// of another program started at the same moment from another thread.
#ifndef ZQ_PLATFORM_CHILD_PROCESS_H_
#define ZQ_PLATFORM_CHILD_PROCESS_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq {

// What to start. Paths and texts are UTF-8.
struct ChildLaunch {
  std::string program;                 // a path, never searched for
  std::vector<std::string> arguments;  // after the program's own name
  // "NAME=value" entries; this process's environment when absent.
  std::optional<std::vector<std::string>> environment;
  std::string folder;             // the working folder; this process's when empty
  std::string stderr_path;        // created or emptied for the errors; inherited when empty
  bool errors_to_output = false;  // the errors go into the output pipe instead
  bool without_errors = false;    // no standard error at all: closed, or a null handle
};

// How a program ended: by its exit code, or (POSIX systems) by a signal.
struct ChildExit {
  int code = 0;
  int signal = 0;  // 0 when it exited

  // The shell's convention: the code, or 128 + the signal.
  int Combined() const { return signal != 0 ? 128 + signal : code; }
};

// The system's null device, as a stderr_path that throws the errors away.
extern const char kNullDevice[];

// How `exit` reads in this system's words: "exit status 3" or "killed by
// signal 9" on POSIX systems, "exit code 3" (or its hexadecimal status) on
// Windows.
std::string DescribeExit(const ChildExit& exit);

class ChildProcess {
 public:
  enum class ReadResult { kData, kEnd, kTimeout };

  // Null when the program cannot be started.
  static std::unique_ptr<ChildProcess> Start(const ChildLaunch& launch);

  // Closes both pipes and waits kEndWaitMs for the program to end before
  // killing it.
  virtual ~ChildProcess() = default;
  static constexpr int kEndWaitMs = 10000;

  // Writes all of `bytes` to the program's input; false once it is closed
  // (by either side).
  virtual bool Write(std::string_view bytes) = 0;
  virtual void CloseInput() = 0;
  // Stops reading the program's output, as a reader that went away.
  virtual void CloseOutput() = 0;

  // Reads at least one byte and at most `size` of the output into `buffer`,
  // waiting at most `timeout_ms`; `got` is the count read. kEnd once the
  // program closed its output and all of it was read.
  virtual ReadResult Read(char* buffer, size_t size, size_t& got, int timeout_ms) = 0;

  // How the program ended, or nullopt when it is still running after
  // `timeout_ms` (it is left running).
  virtual std::optional<ChildExit> Wait(int timeout_ms) = 0;
  // Ends the program at once; Wait then reports how it ended.
  virtual void Kill() = 0;

  // The system's number of the process.
  virtual long id() const = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_CHILD_PROCESS_H_
