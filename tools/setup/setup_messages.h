// The lines install and uninstall print for people, gathered while they
// work and printed once it is known whether anything was written: progress
// on stdout, problems on stderr. Not thread-safe.
#ifndef ZQ_TOOLS_SETUP_SETUP_MESSAGES_H_
#define ZQ_TOOLS_SETUP_SETUP_MESSAGES_H_

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace zq {

class Messages {
 public:
  void Say(const std::string& line) { lines_.push_back({false, line}); }
  void Complain(const std::string& line) { lines_.push_back({true, line}); }
  void Print() const {
    for (const auto& [error, line] : lines_) (error ? std::cerr : std::cout) << line << "\n";
  }
  bool empty() const { return lines_.empty(); }

 private:
  std::vector<std::pair<bool, std::string>> lines_;
};

}  // namespace zq

#endif  // ZQ_TOOLS_SETUP_SETUP_MESSAGES_H_
