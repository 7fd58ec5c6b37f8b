// Talks to a host by hand: every line read from standard input is sent as
// one frame (JSON or not, as typed), and every reply is printed as one line.
// At the end of input the host's input is closed, the remaining replies are
// printed and the host's exit status is reported on stderr.
//
//   zq_client [--host PATH]      (default: zq_ext_chrome beside zq_client)

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "tools/frame_pipe.h"

namespace {

std::string DefaultHostPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "zq_ext_chrome";
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "zq_ext_chrome";
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = DefaultHostPath();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--host") == 0 && i + 1 < argc) {
      host = argv[++i];
    } else {
      std::cerr << "usage: zq_client [--host PATH] < requests.jsonl\n";
      return 2;
    }
  }
  auto pipe = zq::HostPipe::Start(host, {});
  if (!pipe) {
    std::cerr << "zq_client: cannot start " << host << "\n";
    return 1;
  }
  std::thread printer([&] {
    std::string reply;
    while (pipe->ReadFrame(reply, 24 * 3600 * 1000) == zq::HostPipe::ReadResult::kFrame) {
      std::cout << reply << std::endl;
    }
  });
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    if (!pipe->WriteFrame(line)) break;
  }
  pipe->CloseInput();
  printer.join();
  const int status = pipe->Wait(60 * 1000);
  std::cerr << "zq_client: host exited with status " << status << "\n";
  return 0;
}
