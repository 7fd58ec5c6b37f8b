// A host process driven over pipes, as a browser drives it: frames in on its
// standard input, frames out of its standard output.
#ifndef ZQ_TOOLS_FRAME_PIPE_H_
#define ZQ_TOOLS_FRAME_PIPE_H_

#include <sys/types.h>

#include <cstdint>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zq {

// An argument or environment vector for exec and posix_spawn: pointers to
// `texts`, then a null. Valid while `texts` is neither changed nor gone.
std::vector<char*> PointersTo(std::vector<std::string>& texts);

class HostPipe {
 public:
  // kTooLarge: a length above kMaxFrameBytes, which no browser accepts
  // (the host printed text, say); nothing more is read.
  enum class ReadResult { kFrame, kEnd, kTimeout, kCutShort, kTooLarge };
  static constexpr uint32_t kMaxFrameBytes = 1024 * 1024;

  // Starts `program` with `environment` ("NAME=value" entries; the caller's
  // own when empty). Its stderr goes to `stderr_path`, or is inherited when
  // that is empty. Null when the process cannot be started.
  static std::unique_ptr<HostPipe> Start(const std::string& program,
                                         const std::vector<std::string>& environment,
                                         const std::vector<std::string>& arguments = {},
                                         const std::string& stderr_path = "");
  ~HostPipe();

  // False once the host has closed its input.
  bool Write(std::string_view bytes);
  bool WriteFrame(std::string_view payload);
  void CloseInput();
  // Stops reading the host's output, as a browser that closed the port.
  void CloseOutput();

  // Reads the next reply frame, waiting at most `timeout_ms` for it to start
  // and to complete.
  ReadResult ReadFrame(std::string& payload, int timeout_ms);

  // The exit status, or -1 when the host has not ended within `timeout_ms`
  // (it is then killed); 128 + signal when a signal ended it.
  int Wait(int timeout_ms);

  pid_t pid() const { return pid_; }

 private:
  HostPipe(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
  // Reads exactly `size` bytes before `deadline_ms` (monotonic clock).
  ReadResult ReadExactly(char* buffer, size_t size, long long deadline_ms, bool at_frame_start);

  pid_t pid_;
  int input_;
  int output_;
  int status_ = -1;
};

}  // namespace zq

#endif  // ZQ_TOOLS_FRAME_PIPE_H_
