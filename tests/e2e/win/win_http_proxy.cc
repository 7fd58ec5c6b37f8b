/*
 * Runs a loopback HTTP listener on a port the system picks, served by one thread that takes one
 * connection at a time. Each connection is read up to the blank line ending its head; the head is
 * recorded under the mutex and waiters are woken. In kAnswer mode the connection then gets a 200
 * answer and is closed; in kStall mode it is kept open until destruction. Requests and
 * WaitForRequests both read that recorded list.
 */
#include "tests/e2e/win/win_http_proxy.h"

#include <ws2tcpip.h>

#include <chrono>

namespace zq {

WinHttpProxy::WinHttpProxy(Mode mode) : mode_(mode) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reads back into port_.
  address.sin_port = 0;
  int size = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(listener_, 8) == 0 &&
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port_ = ntohs(address.sin_port);
  }
  server_ = std::thread([this] { Serve(); });
}

WinHttpProxy::~WinHttpProxy() {
  stopping_ = true;
  server_.join();
  closesocket(listener_);
  // held_ is touched only by the server thread, and here only after join, so it needs no lock.
  for (const SOCKET held : held_) closesocket(held);
  WSACleanup();
}

std::string WinHttpProxy::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> WinHttpProxy::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> WinHttpProxy::WaitForRequests(size_t count, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // On timeout this returns whatever has arrived, which may be fewer than `count`.
  arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= count; });
  return requests_;
}

void WinHttpProxy::Serve() {
  while (!stopping_) {
    // Short waits, so that the destructor is never kept waiting long.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener_, &ready);
    timeval wait{0, 100000};
    // The 100 ms wait lets the loop see stopping_ soon after it is set; a Handle already running
    // can still hold the join for up to its 20 s receive timeout.
    if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
    const SOCKET connection = accept(listener_, nullptr, nullptr);
    if (connection != INVALID_SOCKET) Handle(connection);
  }
}

void WinHttpProxy::Handle(SOCKET connection) {
  const DWORD receive_timeout_ms = 20000;
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&receive_timeout_ms),
             sizeof receive_timeout_ms);
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const int got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<size_t>(got));
  }
  if (head.find("\r\n\r\n") != std::string::npos) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The stored head keeps the CRLF of its last header line but not the blank line: "GET /
    // HTTP/1.1\r\nHost: x\r\n\r\n" is stored as "GET / HTTP/1.1\r\nHost: x\r\n".
    requests_.push_back(head.substr(0, head.find("\r\n\r\n") + 2));
    arrived_.notify_all();
  }
  if (mode_ == Mode::kStall) {
    held_.push_back(connection);
    return;
  }
  const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  send(connection, answer, sizeof answer - 1, 0);
  shutdown(connection, SD_SEND);
  closesocket(connection);
}

}  // namespace zq
