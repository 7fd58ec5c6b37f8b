// An HTTP proxy on 127.0.0.1, on Winsock, that records the request heads
// reaching it and answers each with 200 or never. The host finds it through
// the Internet Settings of the registry, as WinINet's preconfigured proxy.
#ifndef ZQ_TESTS_E2E_WIN_WIN_HTTP_PROXY_H_
#define ZQ_TESTS_E2E_WIN_WIN_HTTP_PROXY_H_

#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zq {

class WinHttpProxy {
 public:
  enum class Mode {
    kAnswer,  // 200 with an empty body, then close
    kStall,   // read the request and never answer; closed at the end
  };

  explicit WinHttpProxy(Mode mode = Mode::kAnswer);
  WinHttpProxy(const WinHttpProxy&) = delete;
  WinHttpProxy& operator=(const WinHttpProxy&) = delete;
  ~WinHttpProxy();

  // "127.0.0.1:PORT", as the Internet Settings name a proxy.
  std::string Address() const;

  // The request heads received so far, each "GET <target> HTTP/1.1\r\n...".
  std::vector<std::string> Requests();
  // Waits until `count` requests have arrived or `timeout_ms` has passed.
  std::vector<std::string> WaitForRequests(size_t count, int timeout_ms);

 private:
  void Serve();
  void Handle(SOCKET connection);

  Mode mode_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> requests_;
  std::vector<SOCKET> held_;  // stalled connections
  std::thread server_;
};

}  // namespace zq

#endif  // ZQ_TESTS_E2E_WIN_WIN_HTTP_PROXY_H_
