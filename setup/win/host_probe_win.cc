/*
 * Starts a host as a child process on redirected pipes, sends it one length-prefixed request,
 * reads one length-prefixed reply before a deadline, then waits for it to exit and hands the
 * outcome to DescribeReply. Quoted builds the command line, Frame and Reader handle the 4-byte
 * little-endian length prefix, and ExitText stops a host that does not exit in time.
 */
#include "setup/win/host_probe_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/win/unique_handle.h"
#include "platform/win/win_text.h"

namespace zq {
namespace {

// A reply whose length prefix exceeds 1 MiB is refused as kTooLarge before any buffer is
// allocated.
constexpr uint32_t kMaxFrameBytes = 1024 * 1024;

// One argument as CommandLineToArgvW and the C runtime split it again:
// backslashes are literal except before a quote.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, each pending backslash is doubled and one more escapes the quote; a\"b
    // becomes a\\\"b. Elsewhere backslashes pass as they are.
    quoted.append(unit == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += unit;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

class Reader {
 public:
  Reader(HANDLE pipe, ULONGLONG deadline) : pipe_(pipe), deadline_(deadline) {}

  // Reads exactly `size` bytes before the deadline.
  HostReply ReadExactly(char* buffer, size_t size, bool at_frame_start) {
    size_t got = 0;
    while (got < size) {
      DWORD available = 0;
      // A failed peek means the host closed its end: at the start of a frame that is a clean end,
      // anywhere else a cut reply.
      if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr)) {
        return got == 0 && at_frame_start ? HostReply::kEnd : HostReply::kCutShort;
      }
      // Polling lets the deadline be checked, since a blocking ReadFile on a silent host would not
      // return.
      if (available == 0) {
        if (GetTickCount64() >= deadline_) return HostReply::kTimeout;
        Sleep(5);
        continue;
      }
      DWORD n = 0;
      // Reading no more than is available keeps ReadFile from blocking past the deadline.
      const DWORD wanted = static_cast<DWORD>(std::min<size_t>(size - got, available));
      if (!ReadFile(pipe_, buffer + got, wanted, &n, nullptr) || n == 0) return HostReply::kCutShort;
      got += n;
      at_frame_start = false;
    }
    return HostReply::kFrame;
  }

  HostReply ReadFrame(std::string& payload) {
    unsigned char header[4];
    const HostReply result = ReadExactly(reinterpret_cast<char*>(header), 4, true);
    if (result != HostReply::kFrame) return result;
    // Little-endian; header[3] is widened to uint32_t before its shift so it does not overflow
    // int.
    const uint32_t size = header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
    if (size > kMaxFrameBytes) return HostReply::kTooLarge;
    payload.assign(size, '\0');
    const HostReply body = ReadExactly(payload.data(), size, false);
    // An end inside the body is a cut reply, not a clean end.
    return body == HostReply::kEnd ? HostReply::kCutShort : body;
  }

 private:
  HANDLE pipe_;
  ULONGLONG deadline_;
};

bool WriteAll(HANDLE pipe, const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::string Frame(const std::string& payload) {
  const auto size = static_cast<uint32_t>(payload.size());
  const char header[4] = {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                          static_cast<char>(size >> 24)};
  return std::string(header, 4) + payload;
}

// A host still running after wait_ms is terminated and given up to 5 seconds to go.
std::string ExitText(HANDLE process, DWORD wait_ms) {
  if (WaitForSingleObject(process, wait_ms) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    return "it did not exit and was stopped";
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  char text[40];
  // Codes above 0xFFFF are printed in hex, smaller ones in decimal.
  std::snprintf(text, sizeof text, code > 0xFFFF ? "exit code 0x%08lX" : "exit code %lu",
                static_cast<unsigned long>(code));
  return text;
}

}  // namespace

HostAnswer PipeHostProbe::Ask(const std::string& host, const std::vector<std::string>& arguments, int timeout_ms) {
  // Inheritable, so the child gets its ends; the parent's ends are made non-inheritable below.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE raw[4] = {};
  if (!CreatePipe(&raw[0], &raw[1], &inherit, 0)) return DescribeReply(HostReply::kNotStarted, "", "", timeout_ms);
  UniqueHandle child_in(raw[0]), to_host(raw[1]);
  if (!CreatePipe(&raw[2], &raw[3], &inherit, 0)) return DescribeReply(HostReply::kNotStarted, "", "", timeout_ms);
  UniqueHandle from_host(raw[2]), child_out(raw[3]);
  // The host's stderr goes to NUL, so only its stdout carries a reply.
  UniqueHandle nul(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               0, nullptr));
  // Without these the child would also hold the parent's ends, and its input would not reach end
  // of file when the parent closes its own.
  SetHandleInformation(to_host.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(from_host.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in.get();
  startup.hStdOutput = child_out.get();
  startup.hStdError = nul.get();
  const std::wstring program = WinWide(Utf8ToWide(host));
  std::wstring command = Quoted(program);
  for (const std::string& argument : arguments) command += L" " + Quoted(WinWide(Utf8ToWide(argument)));
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process)) {
    return DescribeReply(HostReply::kNotStarted, "", "", timeout_ms);
  }
  UniqueHandle process_handle(process.hProcess), thread_handle(process.hThread);
  // Only the host holds its ends now, so that its exit ends the reads.
  child_in.reset();
  child_out.reset();

  std::string payload;
  HostReply reply = HostReply::kEnd;
  if (WriteAll(to_host.get(), Frame(kInfoRequest))) {
    // The deadline counts from after the request is written.
    reply = Reader(from_host.get(), GetTickCount64() + static_cast<ULONGLONG>(timeout_ms)).ReadFrame(payload);
  }
  // Closing the write end gives the host end of input, so a host waiting for more can exit.
  to_host.reset();
  const std::string exit_text =
      ExitText(process_handle.get(), WaitsForExit(reply) ? static_cast<DWORD>(kExitWaitMs) : 0);
  return DescribeReply(reply, payload, exit_text, timeout_ms);
}

}  // namespace zq
