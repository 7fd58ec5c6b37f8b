// ChildProcess over anonymous pipes and CreateProcessW. Anonymous pipes
// have no time-outs, so a bounded read polls PeekNamedPipe.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/child_process.h"
#include "platform/win/unique_handle.h"
#include "platform/win/win_text.h"

namespace zq {
namespace {

// One argument quoted as the C runtime splits a command line.
std::wstring Quoted(const std::wstring& argument) {
  // An argument with no whitespace or quote passes as it is. An empty one must still be quoted, or
  // it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there they are doubled and one more escapes the quote
    // itself. For example, a\"b becomes "a\\\"b", while a\b keeps its single backslash.
    quoted.append(unit == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += unit;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// "NAME=value\0...\0\0", the block CreateProcessW takes.
std::wstring EnvironmentBlock(const std::vector<std::string>& entries) {
  std::wstring block;
  for (const std::string& entry : entries) block += WinWide(Utf8ToWide(entry)) + L'\0';
  // Each entry already ends in a null. An empty list needs one null of its own before the final
  // one, giving two in all, while {"A=1"} gives "A=1\0\0".
  if (entries.empty()) block += L'\0';
  return block + L'\0';
}

class WinChildProcess : public ChildProcess {
 public:
  WinChildProcess(PROCESS_INFORMATION process, HANDLE input, HANDLE output)
      : process_(process.hProcess),
        thread_(process.hThread),
        id_(process.dwProcessId),
        input_(input),
        output_(output) {}
  // Both pipes are closed first, so a child reading input sees its end and one writing output does
  // not block. Only a child still running after the wait is killed.
  ~WinChildProcess() override {
    CloseInput();
    CloseOutput();
    if (!Wait(kEndWaitMs)) {
      Kill();
      Wait(kEndWaitMs);
    }
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      if (!input_.valid()) return false;
      DWORD written = 0;
      // Writes go in pieces of at most 1 MiB to fit a DWORD, and partial writes loop. An error or
      // a zero-byte write, such as on a closed pipe, returns false.
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
      if (!WriteFile(input_.get(), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
      bytes.remove_prefix(written);
    }
    return true;
  }

  void CloseInput() override { input_.reset(); }
  void CloseOutput() override { output_.reset(); }

  ReadResult Read(char* buffer, size_t size, size_t& got, int timeout_ms) override {
    got = 0;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
      if (!output_.valid()) return ReadResult::kEnd;
      DWORD available = 0;
      // PeekNamedPipe fails once every write end is closed, which reads as the end of output.
      // Reading no more than is available keeps ReadFile from blocking, so the deadline holds. The
      // loop polls every 2 ms.
      if (!PeekNamedPipe(output_.get(), nullptr, 0, nullptr, &available, nullptr)) return ReadResult::kEnd;
      if (available > 0) {
        DWORD read = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size, available));
        if (!ReadFile(output_.get(), buffer, want, &read, nullptr) || read == 0) return ReadResult::kEnd;
        got = read;
        return ReadResult::kData;
      }
      if (GetTickCount64() >= deadline) return ReadResult::kTimeout;
      Sleep(2);
    }
  }

  std::optional<ChildExit> Wait(int timeout_ms) override {
    // Only WAIT_OBJECT_0 counts as an exit: a timeout or failure gives nullopt.
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return ChildExit{static_cast<int>(code), 0};
  }

  void Kill() override { TerminateProcess(process_.get(), 1); }

  long id() const override { return static_cast<long>(id_); }

 private:
  UniqueHandle process_;
  UniqueHandle thread_;
  DWORD id_;
  UniqueHandle input_;
  UniqueHandle output_;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const ChildLaunch& launch) {
  // Both pipes are made inheritable; this process's own ends are then cleared below so the child
  // never holds them.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE child_in = nullptr, to_child = nullptr, from_child = nullptr, child_out = nullptr;
  if (!CreatePipe(&child_in, &to_child, &inherit, 0)) return nullptr;
  UniqueHandle child_in_owner(child_in), to_child_owner(to_child);
  // The owners of the first pipe already exist, so an early return here closes it.
  if (!CreatePipe(&from_child, &child_out, &inherit, 0)) return nullptr;
  UniqueHandle from_child_owner(from_child), child_out_owner(child_out);
  // This side's ends stay here.
  SetHandleInformation(to_child, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);

  UniqueHandle errors;
  HANDLE child_errors = GetStdHandle(STD_ERROR_HANDLE);
  // The first matching choice wins: no error stream, then errors merged into output, then a file,
  // and otherwise this process's own stderr.
  if (launch.without_errors) {
    child_errors = nullptr;
  } else if (launch.errors_to_output) {
    child_errors = child_out;
  } else if (!launch.stderr_path.empty()) {
    errors.reset(CreateFileW(WinWide(Utf8ToWide(launch.stderr_path)).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!errors.valid()) return nullptr;
    child_errors = errors.get();
  }

  // The child inherits these three handles and no other, even when another
  // thread starts a program at the same moment with pipes of its own.
  UniqueHandle inherited_errors;
  // An inheritable duplicate is made so that the handle list's third entry can be inherited even
  // when the original is not. This process's copy is closed when Start returns.
  if (child_errors != nullptr && child_errors != INVALID_HANDLE_VALUE && child_errors != child_out) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), child_errors, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
      return nullptr;
    }
    inherited_errors.reset(copy);
    child_errors = copy;
  }
  HANDLE inherited[3] = {child_in, child_out, inherited_errors.get()};
  const DWORD inherited_count = inherited_errors.valid() ? 3 : 2;
  SIZE_T list_size = 0;
  // This first call only reports the size the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<char> list_memory(list_size);
  auto* const list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return nullptr;
  const bool listed = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                inherited_count * sizeof(HANDLE), nullptr, nullptr);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = child_in;
  startup.StartupInfo.hStdOutput = child_out;
  startup.StartupInfo.hStdError = child_errors;
  startup.lpAttributeList = list;
  const std::wstring program = WinWide(Utf8ToWide(launch.program));
  std::wstring command = Quoted(program);
  for (const std::string& argument : launch.arguments) command += L" " + Quoted(WinWide(Utf8ToWide(argument)));
  std::wstring environment;
  if (launch.environment) environment = EnvironmentBlock(*launch.environment);
  const std::wstring folder = WinWide(Utf8ToWide(launch.folder));
  PROCESS_INFORMATION process{};
  // Inheritance must be on for the handle list to apply, and the list then limits it to those
  // handles. The command line is passed as mutable because CreateProcessW may write to it.
  const BOOL started =
      listed && CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                               CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                               launch.environment ? environment.data() : nullptr,
                               folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &process);
  DeleteProcThreadAttributeList(list);
  if (!started) return nullptr;
  // The child's pipe ends close when Start returns, so once the child exits, Read sees the end of
  // output.
  return std::make_unique<WinChildProcess>(process, to_child_owner.release(), from_child_owner.release());
}

const char kNullDevice[] = "NUL";

std::string DescribeExit(const ChildExit& exit) {
  const auto code = static_cast<unsigned long>(static_cast<DWORD>(exit.code));
  char text[40];
  // Codes above 0xFFFF print in hex, so 3221225477 shows as 0xC0000005 while 3 shows as 3. A
  // negative int code goes through DWORD first.
  std::snprintf(text, sizeof text, code > 0xFFFF ? "exit code 0x%08lX" : "exit code %lu", code);
  return text;
}

}  // namespace zq
