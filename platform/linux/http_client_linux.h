#ifndef ZQ_PLATFORM_LINUX_HTTP_CLIENT_LINUX_H_
#define ZQ_PLATFORM_LINUX_HTTP_CLIENT_LINUX_H_

#include <memory>
#include <mutex>
#include <string>

#include "platform/http_client.h"

namespace zq {

// libcurl, opened by its soname when the first request is prepared, so that
// a conversation without statistics never loads it. Without the library,
// every request fails. The worker that sends statistics shares the object,
// so a request still running while the process exits touches nothing that
// exit has destroyed.
class LinuxHttpClient : public HttpClient {
 public:
  static constexpr char kLibraryName[] = "libcurl.so.4";

  // `library`: the soname or path to open (tests name one that cannot load).
  explicit LinuxHttpClient(std::string library = kLibraryName);
  ~LinuxHttpClient() override;

  void Prepare() override;
  Status Get(const std::string& url) override;

 private:
  struct Curl;

  std::string library_;
  std::once_flag prepared_;
  // Null until prepared, and when the library or an entry is missing.
  std::unique_ptr<const Curl> curl_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_HTTP_CLIENT_LINUX_H_
