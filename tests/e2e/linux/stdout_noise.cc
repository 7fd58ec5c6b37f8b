// Preloaded into a host: once the file $TMPDIR/noise-now appears, writes a
// line to descriptor 1, as a chatty library would, then creates
// $TMPDIR/noise-done.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

__attribute__((constructor)) void StartNoise() {
  const char* temp = std::getenv("TMPDIR");
  if (temp == nullptr) return;
  const std::string folder = temp;
  std::thread([folder] {
    const std::string now = folder + "/noise-now";
    while (access(now.c_str(), F_OK) != 0) usleep(2000);
    static const char kNoise[] = "noise from a library\n";
    if (write(1, kNoise, sizeof kNoise - 1) < 0) return;
    close(open((folder + "/noise-done").c_str(), O_WRONLY | O_CREAT, 0644));
  }).detach();
}

}  // namespace
