/*
 * Starts a program with posix_spawn, wiring a pipe to its standard input, a pipe from its standard
 * output and a truncated file as its standard error. Output is read in chunks into buffered_, from
 * which ReadLine and ReadAll take text, and each poll and wait is bounded by kLimitMs. The
 * destructor closes both pipes and kills and reaps a child that Wait has not reaped.
 */
#include "tests/crash/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/frame_pipe.h"

namespace zq {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const std::string& stderr_path) {
  // Both pipes are close-on-exec, so the child keeps only the copies dup2 places on its standard
  // input and output, not the test's own ends.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]), close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts = environment;
  std::vector<char*> argv = PointersTo(argv_texts);
  std::vector<char*> envp = PointersTo(env_texts);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are closed here so that the child sees end of input once CloseInput runs, and
  // reads reach the end of output once the child exits.
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (output_ >= 0) close(output_);
  if (started() && !waited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
}

bool ChildProcess::ReadMore() {
  if (output_ < 0) return false;
  pollfd ready{output_, POLLIN, 0};
  int polled;
  do {
    polled = poll(&ready, 1, kLimitMs);
  } while (polled < 0 && errno == EINTR);
  char chunk[4096];
  // A poll timeout (0) or error gives -1, which closes the output just as an end of file does.
  const ssize_t got = polled > 0 ? read(output_, chunk, sizeof chunk) : -1;
  if (got <= 0) {
    close(output_);
    output_ = -1;
    return false;
  }
  buffered_.append(chunk, static_cast<size_t>(got));
  return true;
}

std::string ChildProcess::ReadLine() {
  size_t end;
  // Reads until a newline is buffered or the output ends. Without a newline the whole rest is the
  // line: with "ab" left it returns "ab", and erase at end + 1 empties the buffer.
  while ((end = buffered_.find('\n')) == std::string::npos && ReadMore()) {
  }
  if (end == std::string::npos) end = buffered_.size();
  std::string line = buffered_.substr(0, end);
  buffered_.erase(0, end + 1);
  return line;
}

std::string ChildProcess::ReadAll() {
  while (ReadMore()) {
  }
  return std::move(buffered_);
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

int ChildProcess::Wait() {
  if (!started() || waited_) return status_;
  // Checks every 10 ms with WNOHANG. After kLimitMs the child is killed and reaped with a blocking
  // wait; any error but EINTR ends the loop with status_ unchanged.
  for (int waited_ms = 0;; waited_ms += 10) {
    const pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) break;
    if (waited_ms >= kLimitMs) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      break;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  waited_ = true;
  return status_;
}

ToolRun RunToTheEnd(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& stderr_path) {
  ChildProcess child(program, arguments, environment, stderr_path);
  EXPECT_TRUE(child.started()) << program;
  child.CloseInput();
  ToolRun run;
  run.output = child.ReadAll();
  const int status = child.Wait();
  // status stays -1 unless the child exited normally.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  std::ifstream errors(stderr_path);
  run.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace zq
