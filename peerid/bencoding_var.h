// A bencoded value: none, an integer, a byte string, a list or a dictionary.
// It owns its payload and copies it deeply. Not thread-safe: a value is used
// by one thread at a time.
#ifndef ZQ_PEERID_BENCODING_VAR_H_
#define ZQ_PEERID_BENCODING_VAR_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zq {
namespace bencoding {

class var {
 public:
  enum class Kind { kNone = 0, kInteger = 1, kString = 2, kList = 3, kDictionary = 4 };

  using List = std::vector<var>;
  // Keys compare as unsigned bytes, so a key that is a prefix of another
  // comes first; std::less<> lets keys be looked up by string_view.
  using Dictionary = std::map<std::string, var, std::less<>>;

  var() = default;
  var(const var& other);
  // A value moved from is none.
  var(var&& other) noexcept;
  var& operator=(const var& other);
  var& operator=(var&& other) noexcept;
  virtual ~var();

  // Kind string or integer, the old payload dropped.
  var& operator=(std::string_view bytes);
  var& operator=(int32_t value);
  var& operator=(int64_t value);

  Kind kind() const { return kind_; }

  // Drops the payload; the kind becomes none.
  void clear();

  // The payload for reading and changing. A value of another kind is first
  // cleared and becomes an empty payload of the asked kind (0, "", [], {}).
  int64_t& as_integer();
  std::string& as_string();
  List& as_list();
  Dictionary& as_dictionary();

  // Read-only forms never convert: a value of another kind reads as an empty
  // payload.
  int64_t as_integer() const;
  const std::string& as_string() const;
  const List& as_list() const;
  const Dictionary& as_dictionary() const;

  // Turns the value into a dictionary as as_dictionary() does, then returns
  // the entry for `key`, inserting a none value when it is missing. The
  // reference lives until the entry is removed or the value changes kind.
  var& operator[](std::string_view key);

  // 0 or 1. Turns the value into a dictionary like operator[], but inserts
  // nothing.
  size_t count(std::string_view key);

  // Same kind and equal payloads, compared deeply.
  friend bool operator==(const var& a, const var& b);
  friend bool operator!=(const var& a, const var& b) { return !(a == b); }

 private:
  // Clears unless the value already has `kind`, then sets the kind.
  void Become(Kind kind);
  void Swap(var& other) noexcept;

  // Only the payload of kind_ is in use; the others are empty.
  Kind kind_ = Kind::kNone;
  int64_t integer_ = 0;
  std::string string_;
  List list_;
  // Behind a pointer because std::map may not hold an incomplete type; set
  // exactly when kind_ is kDictionary.
  std::unique_ptr<Dictionary> dictionary_;
};

}  // namespace bencoding
}  // namespace zq

#endif  // ZQ_PEERID_BENCODING_VAR_H_
