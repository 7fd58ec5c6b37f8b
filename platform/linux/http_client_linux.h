#ifndef ZQ_PLATFORM_LINUX_HTTP_CLIENT_LINUX_H_
#define ZQ_PLATFORM_LINUX_HTTP_CLIENT_LINUX_H_

#include "platform/http_client.h"

namespace zq {

// libcurl. Holds no state, so a request still running while the process
// exits touches nothing that exit has destroyed.
class LinuxHttpClient : public HttpClient {
 public:
  LinuxHttpClient();
  Status Get(const std::string& url) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_HTTP_CLIENT_LINUX_H_
