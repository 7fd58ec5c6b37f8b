// How the bytes of an INI ("profile") file are text. The layers above work
// on UTF-8; a file keeps the encoding it has, so that other programs that
// share it read it as before. Stateless: any thread.
#ifndef ZQ_PLATFORM_PROFILE_CODEC_H_
#define ZQ_PLATFORM_PROFILE_CODEC_H_

#include <optional>
#include <string>
#include <string_view>

namespace zq {

class ProfileCodec {
 public:
  virtual ~ProfileCodec() = default;

  // The text of a file with these bytes, as UTF-8. Never fails: bytes that
  // are no text in the file's encoding become replacement characters.
  virtual std::string Decode(std::string bytes) = 0;

  // UTF-8 `text` as the bytes of a file that held `old_bytes` (nullopt: a
  // new file), in that file's encoding. nullopt when a character has no
  // form in it: a value silently changed is worse than a write refused.
  virtual std::optional<std::string> Encode(std::string text, const std::optional<std::string>& old_bytes) = 0;
};

// Files that are UTF-8, with or without a byte-order mark (which the text
// rules skip and a rewrite keeps): bytes and text are the same.
class Utf8ProfileCodec : public ProfileCodec {
 public:
  std::string Decode(std::string bytes) override { return bytes; }
  std::optional<std::string> Encode(std::string text, const std::optional<std::string>&) override { return text; }
};

}  // namespace zq

#endif  // ZQ_PLATFORM_PROFILE_CODEC_H_
