#ifndef ZQ_PLATFORM_WIN_HTTP_CLIENT_WIN_H_
#define ZQ_PLATFORM_WIN_HTTP_CLIENT_WIN_H_

#include "platform/http_client.h"

namespace zq {

// WinINet with the system's preconfigured proxy, a session per request, and
// connect, send and receive time-outs of a minute each.
class WinHttpClient : public HttpClient {
 public:
  Status Get(const std::string& url) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_HTTP_CLIENT_WIN_H_
