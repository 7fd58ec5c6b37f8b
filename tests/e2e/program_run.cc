/*
 * Runs a child program through ChildProcess and buffers its output. ReadMore appends chunks to
 * buffered_ until a read yields no data; from then on the output is closed and marked ended.
 * ReadLine and ReadAll consume that buffer. Wait bounds each wait by kLimitMs, and RunToTheEnd
 * chains the steps: close input, drain output, wait, then read the error file.
 */
#include "tests/e2e/program_run.h"

#include <gtest/gtest.h>

#include "tests/e2e/host_process.h"

namespace zq {

Program::Program(const std::string& program, const std::vector<std::string>& arguments,
                 const std::optional<std::vector<std::string>>& environment, const std::string& stderr_path) {
  ChildLaunch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.environment = environment;
  launch.stderr_path = stderr_path;
  process_ = ChildProcess::Start(launch);
}

bool Program::ReadMore() {
  if (!process_ || output_ended_) return false;
  char chunk[4096];
  size_t got = 0;
  if (process_->Read(chunk, sizeof chunk, got, kLimitMs) != ChildProcess::ReadResult::kData) {
    process_->CloseOutput();
    output_ended_ = true;
    return false;
  }
  buffered_.append(chunk, got);
  return true;
}

std::string Program::ReadLine() {
  size_t end;
  // Reads until a newline is buffered or output ends; then the remainder is the last line, so
  // "ab\ncd" yields "ab", "cd", then "".
  while ((end = buffered_.find('\n')) == std::string::npos && ReadMore()) {
  }
  if (end == std::string::npos) end = buffered_.size();
  std::string line = buffered_.substr(0, end);
  buffered_.erase(0, end + 1);
  return line;
}

std::string Program::ReadAll() {
  while (ReadMore()) {
  }
  return std::move(buffered_);
}

void Program::CloseInput() {
  if (process_) process_->CloseInput();
}

ChildExit Program::Wait() {
  if (!process_) return ChildExit{-1, 0};
  if (const std::optional<ChildExit> exit = process_->Wait(kLimitMs)) return *exit;
  // A program still running is killed and waited for once more; if that wait fails too, the result
  // is {-1, 0}.
  process_->Kill();
  return process_->Wait(kLimitMs).value_or(ChildExit{-1, 0});
}

ToolRun RunToTheEnd(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& stderr_path) {
  Program child(program, arguments, environment, stderr_path);
  EXPECT_TRUE(child.started()) << program;
  child.CloseInput();
  ToolRun run;
  run.output = child.ReadAll();
  const ChildExit exit = child.Wait();
  // A signal leaves status at its default of -1.
  if (exit.signal == 0) run.status = exit.code;
  run.errors = ReadFile(stderr_path).value_or("");
  return run;
}

}  // namespace zq
