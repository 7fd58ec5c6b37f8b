// The outcome of an operation that can fail for a reason worth telling: ok,
// or failed with a short text that says what failed and why.
//
// How the platform layer reports a failure:
//  - std::optional<T> for a query whose only failure is "absent, cannot be
//    had" (a missing file, an unknown executable path): there is nothing to
//    say beyond "none", and a sentinel value would pass for a real one.
//  - bool only for a true predicate (IsFolder, EntryExists): false is an
//    answer, not a failure.
//  - Status for an operation that changes the world (writes a file, makes a
//    folder, starts a program, sends a request) or whose failure a caller or
//    a log may want explained.
// Each platform fills the text from its own error codes in one place (on
// Linux platform/linux/errno_status.h, from errno); callers may show it but
// never parse it. A plain value: copy it freely, on any thread.
#ifndef ZQ_BASE_STATUS_H_
#define ZQ_BASE_STATUS_H_

#include <string>
#include <utility>

namespace zq {

class [[nodiscard]] Status {
 public:
  // Ok.
  Status() = default;
  static Status Ok() { return Status(); }
  // `message` names the step and its object, then the cause:
  // "rename /a/.b.tmp: No space left on device".
  static Status Failed(std::string message) { return Status(std::move(message)); }

  bool ok() const { return !failed_; }
  // Empty when ok.
  const std::string& message() const { return message_; }

 private:
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

}  // namespace zq

#endif  // ZQ_BASE_STATUS_H_
