/*
 * Runs a GET through WinINet with a session opened for this one request. The session gets
 * one-minute connect, send and receive time-outs, then the URL is converted from UTF-8 and opened,
 * and the result comes back as a Status. InternetHandle holds both handles, so each is closed with
 * InternetCloseHandle on every return path. The request is closed before the session, because
 * locals are destroyed in reverse order.
 */
#include "platform/win/http_client_win.h"

#include <windows.h>
#include <wininet.h>

#include "platform/win/win_status.h"
#include "platform/win/win_text.h"

namespace zq {
namespace {

constexpr DWORD kTimeoutMs = 60000;

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  // A null handle, which a failed open gives, is skipped rather than closed.
  ~InternetHandle() {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
  }
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

}  // namespace

Status WinHttpClient::Get(const std::string& url) {
  const InternetHandle session(InternetOpenW(L"HTTP Downloader", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (session.get() == nullptr) return Win32Status(GetLastError(), "open internet session");
  // Without these a dead endpoint could hold the statistics worker for as
  // long as the system's defaults allow, which for receiving is forever.
  for (const DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                             INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    // InternetSetOptionW takes the value by pointer, so each option is given its own DWORD holding
    // the minute.
    DWORD timeout = kTimeoutMs;
    InternetSetOptionW(session.get(), option, &timeout, sizeof timeout);
  }
  const std::wstring wide = WinWide(Utf8ToWide(url));
  // These flags make WinINet fetch from the server instead of a cached copy, keep the response out
  // of the cache, and show no dialog.
  const InternetHandle request(InternetOpenUrlW(
      session.get(), wide.c_str(), nullptr, 0,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_UI, 0));
  if (request.get() == nullptr) return Win32Status(GetLastError(), "GET", url);
  return Status::Ok();
}

}  // namespace zq
