// The lines install and uninstall print for people, gathered while they
// work and printed once it is known whether anything was written: progress
// on stdout, problems on stderr. Not thread-safe.
#ifndef ZQ_SETUP_SETUP_MESSAGES_H_
#define ZQ_SETUP_SETUP_MESSAGES_H_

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

// " (A reads it too)" or " (A, B read it too)" for the other browsers, by
// label, that read what a browser was given; empty when there are none.
inline std::string ReadByOthersToo(const std::vector<std::string>& others) {
  if (others.empty()) return "";
  std::string list;
  for (const std::string& label : others) list += (list.empty() ? "" : ", ") + label;
  return " (" + list + (others.size() == 1 ? " reads" : " read") + " it too)";
}

}  // namespace zq

#endif  // ZQ_SETUP_SETUP_MESSAGES_H_
