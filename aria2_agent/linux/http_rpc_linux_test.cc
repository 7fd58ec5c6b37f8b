/*
 * Tests HttpRpcEndpoint against an in-process server on a loopback port the kernel picks, and
 * tests HttpAnswerBody on fixed strings. Each OneShotServer serves one connection on its own
 * thread while the test's Call blocks. The server reads the posted request, then sends its fixed
 * answer or stalls. Destroying the server shuts down and closes the listener before joining the
 * thread, and Serve's poll gives up after ten seconds on its own.
 */
#include "aria2_agent/linux/http_rpc_linux.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace zq {
namespace {

// One listening socket on 127.0.0.1 that answers each connection with
// `answer`, sent after the request head arrived; "(stall)" answers nothing
// until the test ends.
class OneShotServer {
 public:
  // The address is value-initialised, so sin_port is 0 and bind takes any free port; getsockname
  // then reads back the port that was chosen. The backlog is 4.
  explicit OneShotServer(std::string answer) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener_, 4);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // The thread starts last, so listener_ and port_ are set before Serve reads them.
    server_ = std::thread([this] { Serve(); });
  }
  ~OneShotServer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    server_.join();
  }
  int port() const { return port_; }
  const std::string& request() const { return request_; }

 private:
  // Serves only the first connection. Reading stops at the first "}", which ends the Ping
  // request's JSON body, or when the peer closes or fails (recv <= 0).
  void Serve() {
    pollfd entry{listener_, POLLIN, 0};
    if (poll(&entry, 1, 10000) <= 0) return;
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    char buffer[4096];
    while (request_.find("}") == std::string::npos) {
      const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      request_.append(buffer, static_cast<size_t>(got));
    }
    // A single blocking recv: it returns once the client gives up after its call bound and closes
    // its end.
    if (answer_ == "(stall)") {
      recv(connection, buffer, sizeof(buffer), 0);  // until the client gives up
    } else {
      // MSG_NOSIGNAL turns a write to a client that has already gone into an error instead of a
      // SIGPIPE that would end the test process. An empty answer sends nothing, and the close
      // alone reaches the client.
      send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    }
    close(connection);
  }

  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::string request_;
  std::thread server_;
};

// The "token:s" parameter is what PostsJsonAndReadsTheAnswer looks for in the posted body.
Json::Value Ping() {
  Json::Value params(Json::arrayValue);
  params.append("token:s");
  return RpcRequest("aria2.getVersion", params);
}

// Checks both directions: the version read from the answer, and the request line and parameters
// the server saw.
TEST(HttpRpcTest, PostsJsonAndReadsTheAnswer) {
  const std::string body = R"({"id":"qa","jsonrpc":"2.0","result":{"version":"1.37.0"}})";
  OneShotServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body);
  HttpRpcEndpoint endpoint("127.0.0.1", server.port());
  const Json::Value response = endpoint.Call(Ping());
  EXPECT_EQ(response["result"]["version"].asString(), "1.37.0");
  // rfind with position 0 finds the text only at the very start, so this checks that the request
  // begins with that POST line.
  EXPECT_EQ(server.request().rfind("POST /jsonrpc HTTP/1.1\r\n", 0), 0u) << server.request();
  EXPECT_NE(server.request().find(R"("params":["token:s"])"), std::string::npos) << server.request();
}

// aria2 answers a refused call with an error status and a JSON body.
TEST(HttpRpcTest, AnErrorStatusStillCarriesTheError) {
  // The 400 status does not make Call return null; the JSON body with its error object comes
  // through.
  const std::string body = R"({"id":"qa","jsonrpc":"2.0","error":{"code":1,"message":"Unauthorized"}})";
  OneShotServer server("HTTP/1.1 400 Bad Request\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                       body);
  EXPECT_EQ(HttpRpcEndpoint("127.0.0.1", server.port()).Call(Ping())["error"]["message"].asString(),
            "Unauthorized");
}

// Every case does connect, so refused() must stay false. The cases are: nothing sent, no status
// line, two bytes where 100 are declared, a JSON array, text that is not JSON, a chunked body, a
// length that is not a number, and a stall past the call bound.
TEST(HttpRpcTest, GarbageAndSilenceGiveNothing) {
  const char* const answers[] = {
      "",
      "garbage\r\n\r\n{}",
      "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{}",
      "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]",
      "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n{}",
      "(stall)",
  };
  for (const char* answer : answers) {
    // A fresh server per case, because each server answers only one connection.
    OneShotServer server(answer);
    // Short bounds: the stalling server is given up on within them.
    HttpRpcEndpoint endpoint("127.0.0.1", server.port(), 500, 700);
    EXPECT_TRUE(endpoint.Call(Ping()).isNull()) << answer;
    EXPECT_FALSE(endpoint.refused()) << answer;
  }
}

// The server lives only inside the block; once it is destroyed its port has no listener, so the
// connection is refused and refused() turns true.
TEST(HttpRpcTest, NothingListeningIsRefused) {
  int port = 0;
  {
    OneShotServer server("");
    port = server.port();
  }
  HttpRpcEndpoint endpoint("127.0.0.1", port);
  EXPECT_TRUE(endpoint.Call(Ping()).isNull());
  EXPECT_TRUE(endpoint.refused());
}

// The length header matches in lower case, and extra bytes past Content-Length are cut off. With
// no length, the body counts only once `ended` is set. 99999999999 is beyond kMaxAnswerBytes, a
// declared 3 against 2 bytes received is short, and an ICY status line is not HTTP.
TEST(HttpRpcTest, AnswerBodies) {
  std::string body;
  EXPECT_TRUE(HttpAnswerBody("HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\n{}extra", false, &body));
  EXPECT_EQ(body, "{}");
  EXPECT_FALSE(HttpAnswerBody("HTTP/1.1 200 OK\r\n\r\n{}", false, &body)) << "no length: read to the end";
  EXPECT_TRUE(HttpAnswerBody("HTTP/1.1 200 OK\r\n\r\n{}", true, &body));
  EXPECT_EQ(body, "{}");
  EXPECT_FALSE(HttpAnswerBody("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", true, &body));
  EXPECT_FALSE(HttpAnswerBody("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n{}", true, &body));
  EXPECT_FALSE(HttpAnswerBody("ICY 200 OK\r\n\r\n{}", true, &body));
}

}  // namespace
}  // namespace zq
