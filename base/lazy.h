// An object made on its first use and kept until its holder goes: the
// process-wide objects that exist only once something needs them.
// Not thread-safe: one thread uses it.
#ifndef ZQ_BASE_LAZY_H_
#define ZQ_BASE_LAZY_H_

#include <functional>
#include <memory>
#include <utility>

namespace zq {

template <typename T>
class Lazy {
 public:
  using Make = std::function<std::unique_ptr<T>()>;

  explicit Lazy(Make make) : make_(std::move(make)) {}
  Lazy(const Lazy&) = delete;
  Lazy& operator=(const Lazy&) = delete;

  // Makes the object on the first call.
  T& Get() {
    if (!object_) object_ = make_();
    return *object_;
  }
  bool made() const { return object_ != nullptr; }

 private:
  Make make_;
  std::unique_ptr<T> object_;
};

}  // namespace zq

#endif  // ZQ_BASE_LAZY_H_
