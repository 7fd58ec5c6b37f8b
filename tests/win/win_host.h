// The Windows host, zq_ext_chrome.exe, run over anonymous pipes as a
// browser runs it, and the helpers its end-to-end tests share.
#ifndef ZQ_TESTS_WIN_WIN_HOST_H_
#define ZQ_TESTS_WIN_WIN_HOST_H_

#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace zq {

inline std::wstring Wide(const std::string& utf8) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  return wide;
}

inline std::string Narrow(const std::wstring& wide) {
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

// A path of the build as Windows names it: the build's paths are Unix ones,
// which Wine shows on drive Z:.
inline std::wstring WindowsPath(const std::string& build_path) {
  std::wstring path = Wide(build_path);
  if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
  for (wchar_t& unit : path) unit = unit == L'/' ? L'\\' : unit;
  return path;
}

// Starts `command` with the standard handles given, which it inherits;
// hProcess is null when it could not start.
inline PROCESS_INFORMATION StartProcess(std::wstring command, HANDLE input, HANDLE output, HANDLE errors) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    process = PROCESS_INFORMATION{};
  }
  return process;
}

inline std::wstring HostPath() { return WindowsPath(ZQ_HOST_PATH); }

inline std::string BhoFolder() {
  wchar_t* path = nullptr;
  SHGetKnownFolderPath(FOLDERID_LocalAppDataLow, 0, nullptr, &path);
  std::string folder = Narrow(path) + "\\Quorrel Network\\Quorrel\\BHO";
  CoTaskMemFree(path);
  return folder;
}

inline std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(Wide(path).c_str(), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteWhole(const std::string& path, const std::string& content) {
  std::ofstream(Wide(path).c_str(), std::ios::binary) << content;
}

// One host process with its pipes. Replies are collected by a thread of
// their own and waited for with a generous bound, so that a hung host
// fails the test instead of the run.
class WinHost {
 public:
  WinHost() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE child_in = nullptr;
    HANDLE child_out = nullptr;
    EXPECT_TRUE(CreatePipe(&child_in, &to_host_, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&from_host_, &child_out, &inherit, 0));
    SetHandleInformation(to_host_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(from_host_, HANDLE_FLAG_INHERIT, 0);
    process_ = StartProcess(L"\"" + HostPath() + L"\"", child_in, child_out, GetStdHandle(STD_ERROR_HANDLE));
    EXPECT_NE(process_.hProcess, nullptr);
    CloseHandle(child_in);
    CloseHandle(child_out);
    reader_ = std::thread([this] { ReadFrames(); });
  }
  ~WinHost() {
    CloseInput();
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 99);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    reader_.join();
    CloseHandle(from_host_);
  }

  void SendRaw(const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(to_host_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  void Send(const std::string& payload) {
    const uint32_t size = static_cast<uint32_t>(payload.size());
    const char length[4] = {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                            static_cast<char>(size >> 24)};
    SendRaw(std::string(length, 4) + payload);
  }
  // The next reply, or "(end)" when the host closed its output, or
  // "(timeout)".
  std::string NextReply() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::seconds(60), [this] { return !replies_.empty() || ended_; })) {
      return "(timeout)";
    }
    if (replies_.empty()) return "(end)";
    std::string reply = replies_.front();
    replies_.pop_front();
    return reply;
  }
  std::string Ask(const std::string& request) {
    Send(request);
    return NextReply();
  }
  void CloseInput() {
    if (to_host_ != nullptr) CloseHandle(to_host_);
    to_host_ = nullptr;
  }
  // Closes the input and returns the exit code, or STILL_ACTIVE (259) when
  // the host has not ended within `wait_ms`.
  DWORD Finish(DWORD wait_ms = 60000) {
    CloseInput();
    DWORD code = 259;
    if (WaitForSingleObject(process_.hProcess, wait_ms) == WAIT_OBJECT_0) GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  bool ReadExactly(char* buffer, size_t size) {
    while (size > 0) {
      DWORD got = 0;
      if (!ReadFile(from_host_, buffer, static_cast<DWORD>(size), &got, nullptr) || got == 0) return false;
      buffer += got;
      size -= got;
    }
    return true;
  }
  void ReadFrames() {
    for (;;) {
      unsigned char length[4];
      if (!ReadExactly(reinterpret_cast<char*>(length), 4)) break;
      const uint32_t size = length[0] | length[1] << 8 | length[2] << 16 | static_cast<uint32_t>(length[3]) << 24;
      // A browser drops the port on a frame over 1 MiB: so does the test.
      const bool dropped = size > 1024 * 1024;
      std::string payload = "(a frame of " + std::to_string(size) + " bytes)";
      if (!dropped) {
        payload.assign(size, '\0');
        if (!ReadExactly(payload.data(), size)) break;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      replies_.push_back(std::move(payload));
      arrived_.notify_all();
      if (dropped) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    arrived_.notify_all();
  }

  HANDLE to_host_ = nullptr;
  HANDLE from_host_ = nullptr;
  PROCESS_INFORMATION process_{};
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> replies_;
  bool ended_ = false;
};

}  // namespace zq

#endif  // ZQ_TESTS_WIN_WIN_HOST_H_
