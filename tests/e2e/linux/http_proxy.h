// An HTTP proxy on 127.0.0.1 that records the request heads reaching it and
// answers as a test tells it.
#ifndef ZQ_TESTS_E2E_LINUX_HTTP_PROXY_H_
#define ZQ_TESTS_E2E_LINUX_HTTP_PROXY_H_

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zq {

class HttpProxy {
 public:
  enum class Mode {
    kAnswer,     // 200 with an empty body, then close
    kDropFirst,  // close the first connection without a word, answer the rest
    kStall,      // read the request and never answer
    kSlow,       // answer each request kSlowAnswerMs after it arrived
  };
  static constexpr int kSlowAnswerMs = 1500;

  explicit HttpProxy(Mode mode = Mode::kAnswer);
  ~HttpProxy();

  // "http_proxy=http://127.0.0.1:PORT" for a host's environment.
  std::string EnvironmentEntry() const;

  // The request heads received so far, each "GET <target> HTTP/1.1\r\n...".
  std::vector<std::string> Requests();
  // Waits until `count` requests have arrived or `timeout_ms` has passed.
  std::vector<std::string> WaitForRequests(size_t count, int timeout_ms);

 private:
  void Serve();
  void Handle(int connection, bool drop);

  Mode mode_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> requests_;
  std::vector<int> held_;  // stalled connections, closed at the end
  std::thread server_;
};

}  // namespace zq

#endif  // ZQ_TESTS_E2E_LINUX_HTTP_PROXY_H_
