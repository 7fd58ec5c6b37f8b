// The encodings of INI files as the Windows profile functions read and
// write them: UTF-16LE when the file starts with its byte-order mark,
// otherwise the ANSI code page. The layers above work on UTF-8 text; these
// convert a file's bytes to it and back into the file's own encoding.
#ifndef ZQ_PLATFORM_WIN_PROFILE_ENCODING_H_
#define ZQ_PLATFORM_WIN_PROFILE_ENCODING_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/profile_codec.h"

namespace zq {

enum class ProfileEncoding { kAnsi, kUtf16, kUtf8 };

// The system's ANSI code page (GetACP).
unsigned AnsiCodePage();

// The encoding of a file with these bytes; a new file (nullopt) is ANSI, as
// the profile functions make it.
ProfileEncoding DetectProfileEncoding(const std::optional<std::string>& bytes);

// The file's text as UTF-8, without a byte-order mark.
std::string DecodeProfile(std::string_view bytes, ProfileEncoding encoding, unsigned code_page);

// UTF-8 `text` as bytes of `encoding`, with the byte-order mark it needs.
// nullopt when a character has no form in the ANSI code page: the profile
// functions would store a "?" in its place, and a value silently changed
// is worse than a write refused.
std::optional<std::string> EncodeProfile(std::string_view text, ProfileEncoding encoding, unsigned code_page);

// The profile files of Windows. The download manager reads and writes the
// same INI files with the profile functions, so a file keeps the encoding it
// has (UTF-16LE with its mark, UTF-8 with its mark, else the ANSI code page)
// and a new file is ANSI.
class WinProfileCodec : public ProfileCodec {
 public:
  std::string Decode(std::string bytes) override;
  std::optional<std::string> Encode(std::string text, const std::optional<std::string>& old_bytes) override;
};

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_PROFILE_ENCODING_H_
