// For tests over real files: a fresh folder under $TMPDIR (else /tmp),
// removed with everything in it when the object goes.
#ifndef ZQ_PLATFORM_LINUX_TEST_FOLDER_H_
#define ZQ_PLATFORM_LINUX_TEST_FOLDER_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace zq {

class TestFolder {
 public:
  // `prefix` starts the folder's name, so that one left behind says whose it is.
  explicit TestFolder(const std::string& prefix) {
    const char* base = getenv("TMPDIR");
    path_ = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) ADD_FAILURE() << "cannot make " << path_;
  }
  ~TestFolder() { std::filesystem::remove_all(path_); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_LINUX_TEST_FOLDER_H_
