// The text rules of INI ("profile") files, apart from any file I/O: sections
// in square brackets, "key=value" lines. Section and key names match without
// regard to ASCII case; names and values are trimmed of spaces and tabs; a
// value in matching double or single quotes loses them. The first of two
// equal sections, and the first of two equal keys in it, win. Lines end in
// LF or CR LF; a UTF-8 byte-order mark is skipped. All text is UTF-8.
#ifndef ZQ_PLATFORM_PROFILE_TEXT_H_
#define ZQ_PLATFORM_PROFILE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zq {

class ProfileText {
 public:
  // Parses `content` once; lookups are then constant time.
  explicit ProfileText(std::string_view content = "");

  // The value of `key` in `section`; nullopt when either is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // The same value where it is kept, valid while this object is; nullptr
  // when missing.
  const std::string* Value(std::string_view section, std::string_view key) const;

  // The distinct key names of `section`, lowered, in no particular order.
  std::vector<std::string> KeyNames(std::string_view section) const;

  // `content` with `key` in `section` set to `value`: the key's line replaced
  // in place, or appended to its section, or the section appended with it.
  // Rewritten lines end in LF, and every other key reads as before. Nullopt
  // when a name or the value cannot be written as one line (CR or LF
  // anywhere, "]" in the section, "=" in the key or "[" at its start, an
  // empty name).
  static std::optional<std::string> WithValue(std::string_view content, std::string_view section,
                                              std::string_view key, std::string_view value);

 private:
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_PROFILE_TEXT_H_
