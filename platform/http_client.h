// Plain HTTP GET requests whose answer nobody reads.
#ifndef ZQ_PLATFORM_HTTP_CLIENT_H_
#define ZQ_PLATFORM_HTTP_CLIENT_H_

#include <string>

#include "base/status.h"

namespace zq {

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Loads and sets up what requests need, once; Get does it itself when
  // nobody has. Call it while no other thread may be inside the libraries
  // that setting up touches (the statistics reporter does, before its
  // worker starts). Thread-safe against itself.
  virtual void Prepare() {}
  // Sends one GET on a connection of its own, through the proxy the
  // environment names, bypassing caches, with time-outs of about a minute.
  // The answer is not read. Ok when the request went out and an answer came
  // back, whatever its status code; fails when the server cannot be
  // reached or does not answer in time. Thread-safe.
  virtual Status Get(const std::string& url) = 0;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_HTTP_CLIENT_H_
