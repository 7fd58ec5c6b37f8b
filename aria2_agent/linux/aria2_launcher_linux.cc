#include "aria2_agent/linux/aria2_launcher_linux.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace zq {
namespace {

constexpr int kFirstProcessWaitMs = 3000;

// A value on one line of aria2's configuration file.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) line += c == '\n' || c == '\r' ? ' ' : c;
  return line;
}

}  // namespace

std::string Aria2ConfigText(const Aria2Options& options) {
  return "# Written by the download agent each time it starts aria2.\n"
         "enable-rpc=true\n"
         "rpc-listen-all=false\n"
         "rpc-listen-port=" + std::to_string(options.rpc_port) + "\n" +
         "rpc-secret=" + OneLine(options.secret) + "\n" +
         // A batch of long links comes as one request.
         "rpc-max-request-size=64M\n"
         "daemon=true\n"
         "dir=" + OneLine(options.download_folder) + "\n" +
         "input-file=" + OneLine(options.session_file) + "\n" +
         "save-session=" + OneLine(options.session_file) + "\n" +
         "save-session-interval=30\n"
         "continue=true\n";
}

bool WritePrivateFile(const std::string& path, const std::string& text) {
  // A name of this process's own: two hosts may start aria2 at once.
  const std::string temporary = path + ".new." + std::to_string(getpid());
  unlink(temporary.c_str());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t wrote = write(fd, text.data() + written, text.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    written += static_cast<size_t>(wrote);
  }
  const bool ok = written == text.size() && fsync(fd) == 0;
  if (close(fd) != 0 || !ok || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> Aria2CommandLine(const std::string& aria2c, const std::string& config_path) {
  return {aria2c, "--conf-path=" + config_path};
}

bool StartDetached(const std::vector<std::string>& command_line, std::string* detail) {
  // Everything the child needs is made before fork: the host may have
  // threads, and the child calls only what is safe after fork.
  std::vector<char*> argv;
  for (const std::string& argument : command_line) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) {
    *detail = "cannot open /dev/null";
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(null_fd);
    *detail = "cannot start aria2c";
    return false;
  }
  if (child == 0) {
    setsid();
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    // The browser's pipes and every other descriptor of the host stay
    // behind: a daemon holding them would keep the browser's port open.
    const long max_fd = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (max_fd > 0 && max_fd < 65536 ? max_fd : 65536); ++fd) close(fd);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  close(null_fd);
  int status = 0;
  for (int waited = 0; waited < kFirstProcessWaitMs; waited += 20) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
      *detail = "aria2c failed to start (exit status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")";
      return false;
    }
    if (done < 0) return errno == ECHILD;  // the host reaps its children itself
    timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  // Still running: not a daemon after all, but it may answer yet.
  return true;
}

}  // namespace zq
