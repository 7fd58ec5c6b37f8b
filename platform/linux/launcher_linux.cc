#include "platform/linux/launcher_linux.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>
#include <vector>

#include "base/path_append.h"
#include "base/utf16.h"
#include "platform/linux/errno_status.h"
#include "platform/thread_guard.h"

extern char** environ;

namespace zq {
namespace {

// Starts `program` (looked up on $PATH when it has no "/") with `arguments`.
Status Start(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Whatever is open now (a statistics connection, say) stays with the host.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t child = -1;
  const int rc = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return ErrnoStatus(rc, "start", program);
  // Reaped in the background: the host never waits for the browser. Where
  // no thread can be had, the child stays a zombie until the host exits,
  // which costs less than ending the conversation.
  try {
    std::thread([child] {
      const ThreadGuard guard("zq-reaper");
      waitpid(child, nullptr, 0);
    }).detach();
  } catch (const std::system_error&) {
  }
  return Status::Ok();
}

}  // namespace

Status LinuxLauncher::OpenWithDesktopHandler(const std::string& url) { return Start("xdg-open", {url}); }

Status LinuxLauncher::StartFallbackBrowser(const std::string& url) {
  const std::string root = folders_.SystemRoot();
  std::u16string browser = Utf8ToWide(root.empty() ? "/" : root);
  if (!PathAppend(browser, u"usr/bin/x-www-browser")) {
    return Status::Failed("start the fallback browser: its path under " + WideToUtf8(browser) + " is too long");
  }
  return Start(WideToUtf8(browser), {url});
}

}  // namespace zq
