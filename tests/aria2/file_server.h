// A small HTTP server on 127.0.0.1 that serves files from memory, one
// request per connection, for aria2 to download from.
#ifndef ZQ_TESTS_ARIA2_FILE_SERVER_H_
#define ZQ_TESTS_ARIA2_FILE_SERVER_H_

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace zq {

class FileServer {
 public:
  // `files` by path ("/name.bin"); any other path is 404.
  explicit FileServer(std::map<std::string, std::string> files);
  ~FileServer();
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // How many requests asked for `path`.
  int Requests(const std::string& path);

 private:
  void Serve();
  void Handle(int connection);

  std::map<std::string, std::string> files_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, int> requests_;
  std::thread server_;
};

// Content of `size` bytes that differs with `seed`.
std::string TestContent(size_t size, unsigned seed);

// A port on 127.0.0.1 that nothing listens on just now.
int FreePort();

// A listener on a port that accepts connections and answers each with
// `answer` after the request arrived, or with nothing when it is empty,
// holding the connection until it goes.
class FakeService {
 public:
  explicit FakeService(std::string answer);
  ~FakeService();
  int port() const { return port_; }

 private:
  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread server_;
};

}  // namespace zq

#endif  // ZQ_TESTS_ARIA2_FILE_SERVER_H_
