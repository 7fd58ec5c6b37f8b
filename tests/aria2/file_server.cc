/*
 * Gives the tests loopback TCP peers that each run on their own thread. FileServer answers HTTP
 * requests from a fixed map of paths to contents and counts the requests for each path.
 * FakeService answers every connection with one fixed text, or with nothing, and holds the
 * connections open until it is destroyed. Both threads poll with a 100 ms timeout, so a destructor
 * setting stopping_ is seen within about that time before the join. FreePort and TestContent
 * supply ports and deterministic file bodies.
 */
#include "tests/aria2/file_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace zq {
namespace {

int Listen(int* port) {
  // SOCK_CLOEXEC keeps the listener out of any process this one starts.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The zeroed port lets the kernel choose a free one, and getsockname reads it back into *port.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  bind(listener, reinterpret_cast<sockaddr*>(&address), size);
  listen(listener, 16);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return listener;
}

// Reads a request head, up to its blank line; empty when none came.
std::string ReadHead(int connection) {
  std::string head;
  char buffer[4096];
  // Reads until the blank line that ends the head, up to about 64 KiB, waiting at most 10 s for
  // each chunk.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd entry{connection, POLLIN, 0};
    if (poll(&entry, 1, 10000) <= 0) break;
    const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<size_t>(got));
  }
  return head;
}

void SendAll(int connection, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
    const ssize_t wrote = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) return;
    sent += static_cast<size_t>(wrote);
  }
}

}  // namespace

std::string TestContent(size_t size, unsigned seed) {
  std::string content(size, '\0');
  // The seed is mixed and then advanced by a linear congruential step for each byte, taking bits
  // from 16 up. The same size and seed always give the same bytes, so a download can be compared
  // with its source.
  unsigned state = seed * 2654435761u + 1;
  for (char& c : content) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return content;
}

int FreePort() {
  int port = 0;
  close(Listen(&port));
  return port;
}

FileServer::FileServer(std::map<std::string, std::string> files) : files_(std::move(files)) {
  listener_ = Listen(&port_);
  server_ = std::thread([this] { Serve(); });
}

FileServer::~FileServer() {
  stopping_ = true;
  server_.join();
  close(listener_);
}

int FileServer::Requests(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_[path];
}

void FileServer::Serve() {
  while (!stopping_) {
    pollfd entry{listener_, POLLIN, 0};
    // Connections are served one at a time on this thread.
    if (poll(&entry, 1, 100) <= 0) continue;
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    Handle(connection);
    close(connection);
  }
}

void FileServer::Handle(int connection) {
  const std::string head = ReadHead(connection);
  // For the request line "GET /one.bin HTTP/1.1", the path is the text between the first two
  // spaces, "/one.bin".
  const size_t start = head.find(' ');
  const size_t end = head.find(' ', start + 1);
  if (start == std::string::npos || end == std::string::npos) return;
  const std::string method = head.substr(0, start);
  const std::string path = head.substr(start + 1, end - start - 1);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count is taken before the lookup, so requests for unknown paths such as /missing0.bin
    // are counted too.
    ++requests_[path];
  }
  const auto found = files_.find(path);
  if (found == files_.end()) {
    SendAll(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(found->second.size()) + "\r\nConnection: close\r\n\r\n";
  // A HEAD request gets the same headers, including the full Content-Length, but no body.
  if (method != "HEAD") answer += found->second;
  SendAll(connection, answer);
}

FakeService::FakeService(std::string answer) : answer_(std::move(answer)) {
  listener_ = Listen(&port_);
  server_ = std::thread([this] {
    std::vector<int> held;
    while (!stopping_) {
      pollfd entry{listener_, POLLIN, 0};
      if (poll(&entry, 1, 100) <= 0) continue;
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      // With an empty answer, the service never reads or replies and acts as a silent peer.
      // Otherwise it reads one request head and sends the answer.
      if (!answer_.empty()) {
        ReadHead(connection);
        SendAll(connection, answer_);
      }
      // Connections stay open until the service stops, so the client never sees them closed.
      held.push_back(connection);
    }
    for (const int connection : held) close(connection);
  });
}

FakeService::~FakeService() {
  stopping_ = true;
  server_.join();
  close(listener_);
}

}  // namespace zq
