// Talks to a host by hand: every line read from standard input is sent as
// one frame (JSON or not, as typed), and every reply is printed as one line.
// At the end of input the host's input is closed, the remaining replies are
// printed and the host's exit status is reported on stderr.
//
//   zq_client [--host PATH]      (default: zq_ext_chrome beside zq_client)

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "platform/frame_client.h"
#include "platform/platform.h"

namespace {

// The host beside this program, with this program's extension (".exe").
std::string DefaultHostPath() {
  const std::unique_ptr<zq::SystemPlatform> system = zq::MakeSystemPlatform();
  const std::string self = system->platform().processes.ExecutablePath().value_or("");
  const size_t name = self.find_last_of("/\\") + 1;
  const size_t extension = self.rfind('.');
  return self.substr(0, name) + "zq_ext_chrome" +
         (extension != std::string::npos && extension > name ? self.substr(extension) : "");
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
  zq::ChildLaunch launch;
  launch.program = host;
  const std::unique_ptr<zq::ChildProcess> pipe = zq::ChildProcess::Start(launch);
  if (!pipe) {
    std::cerr << "zq_client: cannot start " << host << "\n";
    return 1;
  }
  std::thread printer([&] {
    std::string reply;
    while (zq::ReadFrame(*pipe, reply, 24 * 3600 * 1000) == zq::FrameRead::kFrame) {
      std::cout << reply << std::endl;
    }
  });
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    if (!zq::WriteFrame(*pipe, line)) break;
  }
  pipe->CloseInput();
  printer.join();
  // -1: the host did not exit in time and was stopped.
  const std::optional<zq::ChildExit> exit = pipe->Wait(60 * 1000);
  if (!exit) pipe->Kill();
  std::cerr << "zq_client: host exited with status " << (exit ? exit->Combined() : -1) << "\n";
  return 0;
}
