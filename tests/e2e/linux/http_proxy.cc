#include "tests/e2e/linux/http_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace zq {

HttpProxy::HttpProxy(Mode mode) : mode_(mode) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The address has port 0, so the kernel picks a free port and getsockname reads it back. On any
  // failure port_ stays 0, no thread starts and no request is ever recorded.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  server_ = std::thread(&HttpProxy::Serve, this);
}

HttpProxy::~HttpProxy() {
  stopping_ = true;
  if (server_.joinable()) server_.join();
  for (int connection : held_) close(connection);
  close(listener_);
}

std::string HttpProxy::EnvironmentEntry() const {
  return "http_proxy=http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> HttpProxy::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> HttpProxy::WaitForRequests(size_t count, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= count; });
  return requests_;
}

void HttpProxy::Serve() {
  bool first = true;
  while (!stopping_) {
    pollfd ready{listener_, POLLIN, 0};
    // The 50 ms timeout lets the loop see stopping_ soon after the destructor sets it.
    if (poll(&ready, 1, 50) <= 0) continue;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Connections are handled one after another on this thread, so in kSlow a second request waits
    // behind the first one's 1500 ms.
    Handle(connection, first && mode_ == Mode::kDropFirst);
    first = false;
  }
}

void HttpProxy::Handle(int connection, bool drop) {
  if (drop) {
    close(connection);
    return;
  }
  std::string head;
  char block[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd ready{connection, POLLIN, 0};
    // Waits up to 5 s per read; on a timeout or end of stream, the partial head is still recorded.
    if (poll(&ready, 1, 5000) <= 0) break;
    const ssize_t n = read(connection, block, sizeof block);
    if (n <= 0) break;
    head.append(block, static_cast<size_t>(n));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(head);
  }
  arrived_.notify_all();
  if (mode_ == Mode::kStall) {
    held_.push_back(connection);
    return;
  }
  if (mode_ == Mode::kSlow) std::this_thread::sleep_for(std::chrono::milliseconds(kSlowAnswerMs));
  static const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  // The size minus 1 leaves out the array's terminating NUL.
  if (write(connection, kAnswer, sizeof kAnswer - 1) < 0) {
    // The host may have gone; nothing to do.
  }
  close(connection);
}

}  // namespace zq
