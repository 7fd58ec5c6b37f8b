/*
 * Speaks JSON-RPC over HTTP/1.1 to a numeric IPv4 or IPv6 address. Call writes the request as
 * compact JSON in a POST to /jsonrpc with Connection: close. Exchange sends those bytes over a
 * nonblocking socket under one deadline and reads until HttpAnswerBody sees a complete body. Every
 * failure, from the socket up to JSON parsing, yields a null Json::Value. Exchange also records
 * whether the connection was refused, so a caller can tell a free port from one held by something
 * else.
 */
#include "aria2_agent/linux/http_rpc_linux.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace zq {
namespace {

long long NowMs() {
  timespec now{};
  // The monotonic clock keeps deadlines fixed when the wall clock changes.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Closes the descriptor on every return path of Exchange; copying is deleted so it is closed only
// once.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits for `events` on `fd` until `deadline_ms`; false on time-out or error.
bool WaitFor(int fd, short events, long long deadline_ms) {
  while (true) {
    // The time left is recomputed after each EINTR, so interrupts never stretch the deadline.
    const long long left = deadline_ms - NowMs();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// False means incomplete or unusable; Exchange then keeps reading until a close, the size cap or
// the deadline. For example, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}" gives length 2, and
// because the two bytes after the blank line are present the body is "{}".
bool HttpAnswerBody(const std::string& answer, bool ended, std::string* body) {
  const size_t head_end = answer.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  const std::string head = Lower(answer.substr(0, head_end));
  if (head.compare(0, 7, "http/1.") != 0) return false;
  long long length = -1;
  // The search starts at the end of the status line, so that line is never read as a header.
  size_t at = head.find("\r\n");
  while (at != std::string::npos && at < head.size()) {
    const size_t next = head.find("\r\n", at + 2);
    const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    if (line.compare(0, 15, "content-length:") == 0) {
      length = 0;
      size_t digits = 0;
      for (const char c : line.substr(15)) {
        if (c == ' ' || c == '\t') continue;
        // More than ten digits is refused, which keeps length within long long. Blanks anywhere
        // are skipped, so "1 2" reads as 12.
        if (c < '0' || c > '9' || ++digits > 10) return false;
        length = length * 10 + (c - '0');
      }
      if (digits == 0) return false;
    } else if (line.compare(0, 18, "transfer-encoding:") == 0) {
      return false;  // aria2 never chunks its answers
    }
    at = next;
  }
  const size_t body_start = head_end + 4;
  // Without Content-Length the body runs to the close, and is accepted only once the peer has
  // ended.
  if (length < 0) {
    if (!ended) return false;
    *body = answer.substr(body_start);
    return true;
  }
  // Bytes past the stated length are ignored.
  if (answer.size() - body_start < static_cast<size_t>(length)) return false;
  *body = answer.substr(body_start, static_cast<size_t>(length));
  return true;
}

HttpRpcEndpoint::HttpRpcEndpoint(std::string host, int port, int connect_ms, int call_ms)
    : host_(std::move(host)), port_(port), connect_ms_(connect_ms), call_ms_(call_ms) {}

Json::Value HttpRpcEndpoint::Call(const Json::Value& request) {
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  compact["emitUTF8"] = true;
  const std::string body = Json::writeString(compact, request);
  // An IPv6 literal is bracketed in the Host header.
  const std::string host_field = host_.find(':') == std::string::npos ? host_ : "[" + host_ + "]";
  const std::string bytes = "POST /jsonrpc HTTP/1.1\r\nHost: " + host_field + ":" + std::to_string(port_) +
                            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nConnection: close\r\n\r\n" + body;
  const std::string answer_body = Exchange(bytes);
  Json::Value response;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  // An empty body, a parse error and a non-object all give the same null value as a transport
  // failure.
  if (answer_body.empty() ||
      !reader->parse(answer_body.data(), answer_body.data() + answer_body.size(), &response, &errors) ||
      !response.isObject()) {
    return Json::Value();
  }
  return response;
}

std::string HttpRpcEndpoint::Exchange(const std::string& request_bytes) {
  // Reset on each exchange, so it reflects only the last call.
  refused_ = false;
  // One deadline covers connect, send and receive together.
  const long long deadline = NowMs() + call_ms_;
  sockaddr_storage address{};
  socklen_t address_size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  // Only numeric addresses work; a host name returns "" without trying, and refused_ stays false.
  if (inet_pton(AF_INET, host_.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port_));
    address_size = sizeof(*v4);
  } else if (inet_pton(AF_INET6, host_.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port_));
    address_size = sizeof(*v6);
  } else {
    return "";
  }
  Socket socket_fd(socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket_fd.fd() < 0) return "";
  const int fd = socket_fd.fd();
  // A nonblocking connect may fail at once with ECONNREFUSED or report EINPROGRESS. In the second
  // case the socket is waited on until writable, and SO_ERROR gives the outcome.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), address_size) != 0) {
    if (errno == ECONNREFUSED) refused_ = true;
    if (errno != EINPROGRESS) return "";
    const long long connect_deadline = NowMs() + connect_ms_;
    // The connect waits until the earlier of connect_ms_ and the overall deadline.
    if (!WaitFor(fd, POLLOUT, connect_deadline < deadline ? connect_deadline : deadline)) return "";
    int error = 0;
    socklen_t error_size = sizeof(error);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_size) != 0) return "";
    if (error == ECONNREFUSED) refused_ = true;
    if (error != 0) return "";
  }
  size_t sent = 0;
  while (sent < request_bytes.size()) {
    if (!WaitFor(fd, POLLOUT, deadline)) return "";
    // MSG_NOSIGNAL makes a closed peer give an error instead of a SIGPIPE to the host process.
    const ssize_t wrote = send(fd, request_bytes.data() + sent, request_bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (wrote <= 0) return "";
    sent += static_cast<size_t>(wrote);
  }
  std::string answer;
  std::string body;
  char buffer[16384];
  while (true) {
    // Checked before each wait, so an answer that is already complete returns without another
    // read.
    if (HttpAnswerBody(answer, false, &body)) return body;
    if (!WaitFor(fd, POLLIN, deadline)) return "";
    const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return "";
    // On close, a body without Content-Length is accepted too.
    if (got == 0) return HttpAnswerBody(answer, true, &body) ? body : "";
    answer.append(buffer, static_cast<size_t>(got));
    if (answer.size() > kMaxAnswerBytes) return "";
    // Whatever does not start as HTTP never becomes an answer.
    const size_t start = answer.size() < 7 ? answer.size() : 7;
    // Up to the first seven bytes are compared: after three bytes, "HTT" is checked against "htt".
    if (Lower(answer.substr(0, start)) != std::string("http/1.").substr(0, start)) return "";
  }
}

}  // namespace zq
