#include "peerid/bencoding_var.h"

#include <utility>

namespace zq {
namespace bencoding {

var::var(const var& other)
    : kind_(other.kind_),
      integer_(other.integer_),
      string_(other.string_),
      list_(other.list_),
      dictionary_(other.dictionary_ ? std::make_unique<Dictionary>(*other.dictionary_) : nullptr) {}

var::var(var&& other) noexcept
    : kind_(other.kind_),
      integer_(other.integer_),
      string_(std::move(other.string_)),
      list_(std::move(other.list_)),
      dictionary_(std::move(other.dictionary_)) {
  other.clear();
}

var& var::operator=(const var& other) {
  // Copy first: `other` may live inside this value's payload.
  if (this != &other) *this = var(other);
  return *this;
}

var& var::operator=(var&& other) noexcept {
  if (this != &other) {
    // Taking the payload out first keeps it alive when `other` is an
    // element of this value.
    var taken(std::move(other));
    Swap(taken);
  }
  return *this;
}

var::~var() = default;

var& var::operator=(std::string_view bytes) {
  // `bytes` may point into this value's own string.
  std::string copy(bytes);
  as_string() = std::move(copy);
  return *this;
}

var& var::operator=(int32_t value) { return *this = static_cast<int64_t>(value); }

var& var::operator=(int64_t value) {
  as_integer() = value;
  return *this;
}

void var::clear() {
  kind_ = Kind::kNone;
  integer_ = 0;
  string_ = std::string();
  list_ = List();
  dictionary_.reset();
}

void var::Swap(var& other) noexcept {
  std::swap(kind_, other.kind_);
  std::swap(integer_, other.integer_);
  string_.swap(other.string_);
  list_.swap(other.list_);
  dictionary_.swap(other.dictionary_);
}

void var::Become(Kind kind) {
  if (kind_ == kind) return;
  clear();
  kind_ = kind;
  if (kind == Kind::kDictionary) dictionary_ = std::make_unique<Dictionary>();
}

int64_t& var::as_integer() {
  Become(Kind::kInteger);
  return integer_;
}

std::string& var::as_string() {
  Become(Kind::kString);
  return string_;
}

var::List& var::as_list() {
  Become(Kind::kList);
  return list_;
}

var::Dictionary& var::as_dictionary() {
  Become(Kind::kDictionary);
  return *dictionary_;
}

int64_t var::as_integer() const { return kind_ == Kind::kInteger ? integer_ : 0; }

const std::string& var::as_string() const {
  static const std::string kEmpty;
  return kind_ == Kind::kString ? string_ : kEmpty;
}

const var::List& var::as_list() const {
  static const List kEmpty;
  return kind_ == Kind::kList ? list_ : kEmpty;
}

const var::Dictionary& var::as_dictionary() const {
  static const Dictionary kEmpty;
  return kind_ == Kind::kDictionary ? *dictionary_ : kEmpty;
}

var& var::operator[](std::string_view key) {
  Dictionary& entries = as_dictionary();
  auto it = entries.find(key);
  if (it == entries.end()) it = entries.emplace(std::string(key), var()).first;
  return it->second;
}

size_t var::count(std::string_view key) { return as_dictionary().count(key); }

bool operator==(const var& a, const var& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case var::Kind::kNone:
      return true;
    case var::Kind::kInteger:
      return a.integer_ == b.integer_;
    case var::Kind::kString:
      return a.string_ == b.string_;
    case var::Kind::kList:
      return a.list_ == b.list_;
    case var::Kind::kDictionary:
      return *a.dictionary_ == *b.dictionary_;
  }
  return false;
}

}  // namespace bencoding
}  // namespace zq
