/*
 * Routes this process's requests through a local proxy by setting http_proxy. It then checks that
 * a GET the proxy drops fails with a message starting with the origin, and that the next GET
 * succeeds. ProxyEnvironment saves and clears the proxy variables for the test and restores them
 * afterwards.
 */
#include "platform/linux/http_client_linux.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/linux/http_proxy.h"

namespace zq {
namespace {

// Sends this process's requests through `proxy` while it lives.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const HttpProxy& proxy) {
    const std::string entry = proxy.EnvironmentEntry();
    // no_proxy and NO_PROXY are cleared as well, so the example host cannot bypass the proxy.
    for (const char* name : {"http_proxy", "no_proxy", "NO_PROXY"}) {
      const char* value = getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
    // Only the value after the first '=' of the entry is used.
    setenv("http_proxy", entry.substr(entry.find('=') + 1).c_str(), 1);
  }
  ~ProxyEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(LinuxHttpClientTest, ARequestWithoutAnAnswerFails) {
  HttpProxy proxy(HttpProxy::Mode::kDropFirst);
  const ProxyEnvironment through(proxy);
  LinuxHttpClient http;
  const Status dropped = http.Get("http://stat.example:8080/?a=1");
  EXPECT_FALSE(dropped.ok());
  // rfind at position 0 checks that the message starts with the origin and leaves out the query.
  EXPECT_EQ(dropped.message().rfind("GET http://stat.example:8080/: ", 0), 0u) << dropped.message();
  const Status answered = http.Get("http://stat.example:8080/?a=2");
  EXPECT_TRUE(answered.ok()) << answered.message();
  EXPECT_EQ(proxy.Requests().size(), 1u);
}

}  // namespace
}  // namespace zq
