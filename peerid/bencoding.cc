#include "peerid/bencoding.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace zq {
namespace {

using bencoding::var;

// Raw bytes are read at most this many at a time, so a declared length that
// the input cannot back is never allocated in full.
constexpr size_t kReadPiece = 64 * 1024;

// Numbers read as decimal with white space skipped, whatever the caller set;
// the caller's flags come back afterwards.
class DecimalInput {
 public:
  explicit DecimalInput(std::istream& in) : in_(in), flags_(in.flags()) {
    in_.setf(std::ios_base::skipws);
    in_.setf(std::ios_base::dec, std::ios_base::basefield);
  }
  ~DecimalInput() { in_.flags(flags_); }
  DecimalInput(const DecimalInput&) = delete;
  DecimalInput& operator=(const DecimalInput&) = delete;

 private:
  std::istream& in_;
  const std::ios_base::fmtflags flags_;
};

void Put(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void PutString(std::ostream& out, std::string_view bytes) {
  Put(out, std::to_string(bytes.size()));
  Put(out, ":");
  Put(out, bytes);
}

// A formatted one-character extraction: skips white space first.
bool ReadChar(std::istream& in, char& c) { return static_cast<bool>(in >> c); }

// The length and colon that start a string. False, with the stream failed,
// unless a non-negative length is followed by ":".
bool ReadLength(std::istream& in, int32_t& length) {
  char colon = 0;
  if (!(in >> length) || !ReadChar(in, colon)) return false;
  if (colon != ':' || length < 0) {
    in.setstate(std::ios_base::failbit);
    return false;
  }
  return true;
}

// Exactly `length` raw bytes into `bytes`. False, with the stream failed by
// the short read, when the input ends first.
bool ReadBytes(std::istream& in, int32_t length, std::string& bytes) {
  bytes.clear();
  size_t left = static_cast<size_t>(length);
  while (left > 0) {
    const size_t piece = std::min(left, kReadPiece);
    const size_t at = bytes.size();
    bytes.resize(at + piece);
    in.read(&bytes[at], static_cast<std::streamsize>(piece));
    if (static_cast<size_t>(in.gcount()) != piece) return false;
    left -= piece;
  }
  return true;
}

void ReadValue(std::istream& in, var& value, size_t depth);

void ReadList(std::istream& in, var::List& elements, size_t depth) {
  for (;;) {
    char c = 0;
    if (!ReadChar(in, c) || c == 'e') return;
    in.putback(c);
    var element;
    ReadValue(in, element, depth + 1);
    if (in.fail()) return;
    elements.push_back(std::move(element));
  }
}

void ReadDictionary(std::istream& in, var::Dictionary& entries, size_t depth) {
  for (;;) {
    char c = 0;
    if (!ReadChar(in, c) || c == 'e') return;
    in.putback(c);
    int32_t length = 0;
    std::string key;
    if (!ReadLength(in, length) || !ReadBytes(in, length, key)) return;
    var entry;
    ReadValue(in, entry, depth + 1);
    if (in.fail()) return;
    entries.emplace(std::move(key), std::move(entry));  // keeps the first
  }
}

// `depth` counts the lists and dictionaries around `value`.
void ReadValue(std::istream& in, var& value, size_t depth) {
  value.clear();
  if (!in.good()) return;
  char c = 0;
  if (!ReadChar(in, c)) return;
  if ((c == 'l' || c == 'd') && depth >= kMaxBencodeDepth) {
    in.setstate(std::ios_base::failbit);
  } else if (c >= '0' && c <= '9') {
    in.putback(c);
    int32_t length = 0;
    std::string bytes;
    if (ReadLength(in, length) && ReadBytes(in, length, bytes)) value.as_string() = std::move(bytes);
  } else if (c == 'i') {
    int64_t& integer = value.as_integer();
    int64_t read = 0;
    char end = 0;
    if (!(in >> read) || !ReadChar(in, end)) return;
    if (end == 'e') {
      integer = read;
    } else {
      in.setstate(std::ios_base::failbit);
    }
  } else if (c == 'l') {
    ReadList(in, value.as_list(), depth);
  } else if (c == 'd') {
    ReadDictionary(in, value.as_dictionary(), depth);
  } else {
    in.setstate(std::ios_base::failbit);
  }
}

}  // namespace

std::ostream& BencodeWrite(std::ostream& out, const var& value) {
  switch (value.kind()) {
    case var::Kind::kNone:
      break;
    case var::Kind::kInteger:
      Put(out, "i");
      Put(out, std::to_string(value.as_integer()));
      Put(out, "e");
      break;
    case var::Kind::kString:
      PutString(out, value.as_string());
      break;
    case var::Kind::kList:
      Put(out, "l");
      for (const var& element : value.as_list()) BencodeWrite(out, element);
      Put(out, "e");
      break;
    case var::Kind::kDictionary:
      Put(out, "d");
      for (const auto& [key, entry] : value.as_dictionary()) {
        // A key with no value after it would make the rest unreadable.
        if (entry.kind() == var::Kind::kNone) continue;
        PutString(out, key);
        BencodeWrite(out, entry);
      }
      Put(out, "e");
      break;
  }
  return out;
}

std::istream& BencodeRead(std::istream& in, var& value) {
  DecimalInput decimal(in);
  ReadValue(in, value, 0);
  return in;
}

}  // namespace zq
