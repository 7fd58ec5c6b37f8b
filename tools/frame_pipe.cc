/*
 * Spawns a host program with pipes on its standard input and output and talks to it in frames of a
 * 4-byte little-endian length followed by the payload. Start creates both pipes, spawns the
 * program and keeps the parent's ends, which WriteFrame and ReadFrame then use, each read bounded
 * by one deadline. Wait reaps the child within a timeout, killing it when time runs out, and
 * caches the result in status_, negative until then. The destructor closes both ends first, so the
 * host sees end of input, before waiting.
 */
#include "tools/frame_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

extern char** environ;

namespace zq {
namespace {

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

}  // namespace

// The pointers point into texts, which must outlive them and not be resized; the final null ends
// the argv or envp array.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::unique_ptr<HostPipe> HostPipe::Start(const std::string& program,
                                          const std::vector<std::string>& environment,
                                          const std::vector<std::string>& arguments,
                                          const std::string& stderr_path) {
  // Process-wide: writing to a host that has exited then fails with an error instead of killing
  // this process.
  signal(SIGPIPE, SIG_IGN);
  int to_host[2], from_host[2];
  // O_CLOEXEC keeps the parent's ends out of the child; dup2 onto 0 and 1 gives the child copies
  // without the flag.
  if (pipe2(to_host, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(from_host, O_CLOEXEC) != 0) {
    close(to_host[0]), close(to_host[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_host[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_host[1], 1);
  if (!stderr_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
  }
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts = environment;
  std::vector<char*> argv = PointersTo(argv_texts);
  std::vector<char*> envp = PointersTo(env_texts);
  pid_t pid = -1;
  // An empty environment means the child inherits this process's own.
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                             environment.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are closed here so that each side sees end of file once the other closes.
  close(to_host[0]);
  close(from_host[1]);
  if (rc != 0) {
    close(to_host[1]), close(from_host[0]);
    return nullptr;
  }
  return std::unique_ptr<HostPipe>(new HostPipe(pid, to_host[1], from_host[0]));
}

HostPipe::~HostPipe() {
  CloseInput();
  CloseOutput();
  if (status_ < 0) Wait(10000);
}

bool HostPipe::Write(std::string_view bytes) {
  // Loops over partial writes and retries on EINTR; with SIGPIPE ignored, a closed pipe shows up
  // as a failed write.
  while (!bytes.empty()) {
    if (input_ < 0) return false;
    const ssize_t n = write(input_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool HostPipe::WriteFrame(std::string_view payload) {
  const auto size = static_cast<uint32_t>(payload.size());
  // Little-endian length: a 300-byte payload gets the header 2C 01 00 00.
  const char header[4] = {static_cast<char>(size), static_cast<char>(size >> 8),
                          static_cast<char>(size >> 16), static_cast<char>(size >> 24)};
  return Write(std::string_view(header, 4)) && Write(payload);
}

void HostPipe::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void HostPipe::CloseOutput() {
  if (output_ >= 0) close(output_);
  output_ = -1;
}

HostPipe::ReadResult HostPipe::ReadExactly(char* buffer, size_t size, long long deadline_ms,
                                           bool at_frame_start) {
  size_t got = 0;
  while (got < size) {
    // One deadline covers every poll, so a slow trickle of bytes cannot stretch the wait.
    const long long left = deadline_ms - NowMs();
    if (left <= 0) return ReadResult::kTimeout;
    pollfd ready{output_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return ReadResult::kTimeout;
    const ssize_t n = read(output_, buffer + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    // End of file before any byte of a header is a clean end; anywhere else it means the frame was
    // cut.
    if (n <= 0) return got == 0 && at_frame_start ? ReadResult::kEnd : ReadResult::kCutShort;
    got += static_cast<size_t>(n);
  }
  return ReadResult::kFrame;
}

HostPipe::ReadResult HostPipe::ReadFrame(std::string& payload, int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  unsigned char header[4];
  ReadResult result = ReadExactly(reinterpret_cast<char*>(header), 4, deadline, true);
  if (result != ReadResult::kFrame) return result;
  // The last byte is widened first so shifting it by 24 cannot overflow an int; 2C 01 00 00 reads
  // as 300.
  const uint32_t size = header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
  // Checked before allocating, so a bogus header cannot force a huge buffer.
  if (size > kMaxFrameBytes) return ReadResult::kTooLarge;
  payload.assign(size, '\0');
  result = ReadExactly(payload.data(), size, deadline, false);
  return result == ReadResult::kEnd ? ReadResult::kCutShort : result;
}

int HostPipe::Wait(int timeout_ms) {
  if (status_ >= 0) return status_;
  const long long deadline = NowMs() + timeout_ms;
  for (;;) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // Exit code if the child exited, else 128 plus the signal number.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return status_;
    }
    if (done < 0 && errno != EINTR) return -1;
    if (NowMs() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &raw, 0);
      // On timeout the child is killed and reaped; status_ records 137 but the call reports -1.
      status_ = 128 + SIGKILL;
      return -1;
    }
    usleep(2000);
  }
}

}  // namespace zq
