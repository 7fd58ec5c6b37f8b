/*
 * Test helpers for running the host as a child process: file utilities that take UTF-8 paths, an
 * environment merger, and Host. Host starts a ChildProcess with the tree's environment and its own
 * standard-error file, writes frames to the host's input and reads framed replies back as strings.
 * Outcomes other than a frame become parenthesised markers, so tests compare them like replies. A
 * conversation usually goes Send or Ask some requests, then Finish, which closes the input,
 * expects "(end)" and waits for the exit status; Wait kills a host that outlives its time-out.
 */
#include "tests/e2e/host_process.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/frame_client.h"

namespace zq {
namespace {

// u8path reads the bytes as UTF-8 on every system, so a name such as "é.com" names the same file
// on Windows as on Linux.
std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::u8path(utf8); }

}  // namespace

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out << content;
  // The stream's state is checked only after the write, so one check catches both an open that
  // failed and a write that failed.
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  // A missing file gives nullopt, which compares unequal to every expected string, including "".
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool FileExists(const std::string& path) {
  // The error_code overloads keep these helpers from throwing; failures are dropped and show up
  // later as wrong file contents.
  std::error_code ignored;
  return std::filesystem::exists(PathOf(path), ignored);
}

void MakeFolders(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directories(PathOf(path), ignored);
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(PathOf(path), ignored);
}

void HostTree::CreateBho() const { MakeFolders(bho()); }

std::vector<std::string> MergeEnvironment(std::vector<std::string> base, const std::vector<std::string>& extra) {
  for (const std::string& entry : extra) {
    // The name keeps its '=', so "PATH=/c" matches "PATH=..." but not "PATHEXT=...". Example: base
    // {"HOME=/a","PATH=/b"} with extra {"PATH=/c","X=1"} gives {"HOME=/a","PATH=/c","X=1"}.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (std::string& existing : base) {
      // Every base entry with that name is replaced, duplicates included; push_back runs only when
      // none matched.
      if (existing.rfind(name, 0) == 0) existing = entry, replaced = true;
    }
    if (!replaced) base.push_back(entry);
  }
  return base;
}

Host::Host(const HostTree& tree, const std::vector<std::string>& extra_environment)
    : Host(tree, SystemPath(ZQ_HOST_PATH), {}, extra_environment) {}

Host::Host(const HostTree& tree, Errors errors, const std::vector<std::string>& extra_environment)
    : Host(tree, SystemPath(ZQ_HOST_PATH), {}, extra_environment, errors) {}

Host::Host(const HostTree& tree, const std::string& program, const std::vector<std::string>& arguments,
           const std::vector<std::string>& extra_environment, Errors errors) {
  // The counter is static and atomic, so hosts started at once from several threads, as in the
  // faults test, each get a distinct standard-error file.
  static std::atomic<int> count{0};
  stderr_path_ = tree.root() + "/host-stderr-" + std::to_string(count++) + ".txt";
  ChildLaunch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.environment = tree.Environment(extra_environment);
  launch.stderr_path = stderr_path_;
  launch.without_errors = errors == Errors::kNone;
  process_ = ChildProcess::Start(launch);
  // On failure process_ stays null; the other methods then return "(not started)", false or -1
  // instead of dereferencing it.
  if (!process_) ADD_FAILURE() << "cannot start " << program;
}

Host::~Host() = default;

void Host::Send(const std::string& payload) { EXPECT_TRUE(process_ && WriteFrame(*process_, payload)); }

void Host::SendRaw(const std::string& bytes) { EXPECT_TRUE(Write(bytes)); }

// Unlike SendRaw, a failed write here returns false without failing the test.
bool Host::Write(const std::string& bytes) { return process_ && process_->Write(bytes); }

std::string Host::NextReply(int timeout_ms) {
  if (!process_) return "(not started)";
  std::string payload;
  switch (ReadFrame(*process_, payload, timeout_ms)) {
    case FrameRead::kFrame:
      return payload;
    case FrameRead::kEnd:
      return "(end)";
    case FrameRead::kTimeout:
      return "(timeout)";
    case FrameRead::kCutShort:
      return "(cut short)";
    // Closing the output mirrors a browser that gives up on an oversized frame; the host's later
    // writes then fail.
    case FrameRead::kTooLarge:
      // As a browser, read nothing more.
      process_->CloseOutput();
      return "(too large)";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

void Host::ExpectNoReply(const std::string& request) {
  Send(request);
  // Each probe carries a new number, so the search below matches only this probe's reply. Example:
  // the second call sends "probe":2 and looks for "probe":2,"result"; that relies on "result"
  // following the echoed fields.
  const std::string probe = R"({"funcName":"GetMoniterDynamicLinks","probe":)" + std::to_string(++probes_) + "}";
  Send(probe);
  const std::string reply = NextReply();
  EXPECT_NE(reply.find(R"("probe":)" + std::to_string(probes_) + R"(,"result")"), std::string::npos)
      << "expected no reply to " << request.substr(0, 200) << "\nbut got " << reply.substr(0, 200);
}

int Host::Finish(int wait_ms) {
  // Closing the input first lets the host see the end of its input; "(end)" then shows it wrote
  // nothing more before closing its output.
  CloseInput();
  EXPECT_EQ(NextReply(wait_ms), "(end)") << "nothing more is written";
  return Wait(wait_ms);
}

void Host::CloseInput() {
  if (process_) process_->CloseInput();
}

void Host::CloseOutput() {
  if (process_) process_->CloseOutput();
}

int Host::Wait(int timeout_ms) {
  if (!process_) return -1;
  if (const std::optional<ChildExit> exit = process_->Wait(timeout_ms)) return exit->Combined();
  // The bounded wait after Kill collects the killed process; the caller still gets -1.
  process_->Kill();
  process_->Wait(kReplyTimeoutMs);
  return -1;
}

long Host::pid() const { return process_ ? process_->id() : -1; }

}  // namespace zq
