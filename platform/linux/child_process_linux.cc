// ChildProcess over pipe2 and posix_spawn.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/child_process.h"

// Handed to the child when the launch gives no environment of its own.
extern char** environ;

namespace zq {
namespace {

// The monotonic clock keeps deadlines from moving when the wall clock is changed.
long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// An argument or environment vector: pointers to `texts`, then a null.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  // The pointers stay valid only while `texts` is left unchanged and alive.
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Setting -1 makes a second call do nothing, so a descriptor number the system has reused
// elsewhere is not closed.
void CloseOnce(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

class PosixChildProcess : public ChildProcess {
 public:
  PosixChildProcess(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
  // Closing both pipes first lets the child see the end of its input. If it has not ended within
  // kEndWaitMs, it is killed and waited for again so that it is reaped.
  ~PosixChildProcess() override {
    CloseInput();
    CloseOutput();
    if (!ended_ && !Wait(kEndWaitMs)) {
      Kill();
      Wait(kEndWaitMs);
    }
  }

  // Loops over partial writes. With SIGPIPE ignored, a child that has gone makes write fail, which
  // returns false, and so does a closed input.
  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      if (input_ < 0) return false;
      const ssize_t n = write(input_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  void CloseInput() override { CloseOnce(input_); }
  void CloseOutput() override { CloseOnce(output_); }

  // The deadline is fixed once, so retries after EINTR do not stretch the wait. A timeout of 0
  // makes poll return at once. A read of 0 (pipe closed) or a read error gives kEnd.
  ReadResult Read(char* buffer, size_t size, size_t& got, int timeout_ms) override {
    got = 0;
    const long long deadline = NowMs() + timeout_ms;
    for (;;) {
      if (output_ < 0) return ReadResult::kEnd;
      const long long left = deadline - NowMs();
      if (left < 0) return ReadResult::kTimeout;
      pollfd ready{output_, POLLIN, 0};
      const int polled = poll(&ready, 1, static_cast<int>(left));
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) return ReadResult::kTimeout;
      const ssize_t n = read(output_, buffer, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return ReadResult::kEnd;
      got = static_cast<size_t>(n);
      return ReadResult::kData;
    }
  }

  // Polls waitpid with WNOHANG every 2 ms until the deadline. The exit is kept in exit_ because a
  // process can be reaped only once; later calls return it at once.
  std::optional<ChildExit> Wait(int timeout_ms) override {
    if (ended_) return exit_;
    const long long deadline = NowMs() + timeout_ms;
    for (;;) {
      int raw = 0;
      const pid_t done = waitpid(pid_, &raw, WNOHANG);
      if (done == pid_) {
        ended_ = true;
        // A child ended by a signal records {0, signal}; otherwise {exit status, 0}.
        exit_ = WIFSIGNALED(raw) ? ChildExit{0, WTERMSIG(raw)} : ChildExit{WEXITSTATUS(raw), 0};
        return exit_;
      }
      // A waitpid error other than EINTR, such as no such child, gives up at once.
      if (done < 0 && errno != EINTR) return std::nullopt;
      if (NowMs() >= deadline) return std::nullopt;
      const timespec pause{0, 2 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }

  void Kill() override {
    // A reaped pid may already belong to another process, so it is not signalled.
    if (!ended_) kill(pid_, SIGKILL);
  }

  long id() const override { return pid_; }

 private:
  pid_t pid_;
  int input_;
  int output_;
  bool ended_ = false;
  ChildExit exit_;
};

}  // namespace

// Both pipes are close-on-exec, so the child keeps only the ends that are dup2'd onto its
// descriptors 0 and 1.
std::unique_ptr<ChildProcess> ChildProcess::Start(const ChildLaunch& launch) {
  // A write to a program that has gone must fail, not end this one.
  signal(SIGPIPE, SIG_IGN);
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    close(to_child[0]), close(to_child[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  // without_errors wins over errors_to_output, and that wins over stderr_path. With none of them
  // set, the child inherits this process's stderr.
  if (launch.without_errors) {
    posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
  } else if (launch.errors_to_output) {
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDERR_FILENO);
  } else if (!launch.stderr_path.empty()) {
    // The error file is created with mode 0600, or truncated when it exists.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, launch.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  // After the descriptors, so that a relative path above is this process's.
  int rc = 0;
  if (!launch.folder.empty()) rc = posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
  std::vector<std::string> argv_texts{launch.program};
  argv_texts.insert(argv_texts.end(), launch.arguments.begin(), launch.arguments.end());
  // env_texts stays empty without an environment, and envp is then unused.
  std::vector<std::string> env_texts = launch.environment.value_or(std::vector<std::string>{});
  std::vector<char*> argv = PointersTo(argv_texts);
  std::vector<char*> envp = PointersTo(env_texts);
  pid_t pid = -1;
  if (rc == 0) {
    // posix_spawn takes the program as a path; no PATH search is made. A failing chdir action also
    // makes it fail.
    rc = posix_spawn(&pid, launch.program.c_str(), &actions, nullptr, argv.data(),
                     launch.environment ? envp.data() : environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends, so that a read sees the end of output once the child
  // exits.
  close(to_child[0]);
  close(from_child[1]);
  if (rc != 0) {
    close(to_child[1]), close(from_child[0]);
    return nullptr;
  }
  return std::make_unique<PosixChildProcess>(pid, to_child[1], from_child[0]);
}

const char kNullDevice[] = "/dev/null";

// A signal takes precedence over the exit code in the text.
std::string DescribeExit(const ChildExit& exit) {
  if (exit.signal != 0) return "killed by signal " + std::to_string(exit.signal);
  return "exit status " + std::to_string(exit.code);
}

}  // namespace zq
