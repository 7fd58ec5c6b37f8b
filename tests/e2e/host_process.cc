#include "tests/e2e/host_process.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zq {

HostTree::HostTree() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zq-e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  root_ = pattern;
  for (const std::string& folder : {home(), data_home(), temp(), sysroot()}) MakeFolders(folder);
}

HostTree::~HostTree() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void HostTree::CreateBho() const { MakeFolders(bho()); }

std::vector<std::string> HostTree::Environment(const std::vector<std::string>& extra) const {
  const char* path = getenv("PATH");
  std::vector<std::string> environment = {
      "HOME=" + home(),       "XDG_DATA_HOME=" + data_home(), "TMPDIR=" + temp(),
      "QUORREL_SYSROOT=" + sysroot(), std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
  };
  // Sanitizer settings of the test run reach the host too.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  for (const std::string& entry : extra) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (std::string& existing : environment) {
      if (existing.rfind(name, 0) == 0) existing = entry, replaced = true;
    }
    if (!replaced) environment.push_back(entry);
  }
  return environment;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

void MakeFolders(const std::string& path) { std::filesystem::create_directories(path); }

Host::Host(const HostTree& tree, const std::vector<std::string>& extra_environment)
    : Host(tree, ZQ_HOST_PATH, {}, extra_environment) {}

Host::Host(const HostTree& tree, const std::string& program, const std::vector<std::string>& arguments,
           const std::vector<std::string>& extra_environment) {
  static std::atomic<int> count{0};
  stderr_path_ = tree.root() + "/host-stderr-" + std::to_string(count++) + ".txt";
  pipe_ = HostPipe::Start(program, tree.Environment(extra_environment), arguments, stderr_path_);
  if (!pipe_) ADD_FAILURE() << "cannot start " << program;
}

Host::~Host() = default;

void Host::Send(const std::string& payload) { EXPECT_TRUE(pipe_->WriteFrame(payload)); }

void Host::SendRaw(const std::string& bytes) { EXPECT_TRUE(pipe_->Write(bytes)); }

std::string Host::NextReply(int timeout_ms) {
  std::string payload;
  switch (pipe_->ReadFrame(payload, timeout_ms)) {
    case HostPipe::ReadResult::kFrame:
      return payload;
    case HostPipe::ReadResult::kEnd:
      return "(end)";
    case HostPipe::ReadResult::kTimeout:
      return "(timeout)";
    case HostPipe::ReadResult::kCutShort:
      return "(cut short)";
    case HostPipe::ReadResult::kTooLarge:
      return "(too large)";
  }
  return "";
}

void Host::ExpectNoReply(const std::string& request) {
  Send(request);
  const std::string probe = R"({"funcName":"GetMoniterDynamicLinks","probe":)" + std::to_string(++probes_) + "}";
  Send(probe);
  const std::string reply = NextReply();
  EXPECT_NE(reply.find(R"("probe":)" + std::to_string(probes_) + R"(,"result")"), std::string::npos)
      << "expected no reply to " << request.substr(0, 200) << "\nbut got " << reply.substr(0, 200);
}

int Host::Finish() {
  pipe_->CloseInput();
  EXPECT_EQ(NextReply(), "(end)") << "nothing more is written";
  return pipe_->Wait(kReplyTimeoutMs);
}

long Host::PeakMemoryKiB() const {
  std::ifstream status("/proc/" + std::to_string(pipe_->pid()) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace zq
