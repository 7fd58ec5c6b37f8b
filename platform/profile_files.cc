/*
 * Joins the shared-file facility, the codec and the INI text rules. Reads decode a file's bytes
 * into ProfileText. Each write runs inside Files::UpdateFile, which decodes the current bytes,
 * asks the caller's predicate, rewrites them with ProfileText::WithValue and encodes the result
 * back.
 */
#include "platform/profile_files.h"

namespace zq {

ProfileText LoadProfile(Files& files, ProfileCodec& codec, const std::string& path) {
  // A missing or unreadable file decodes as empty text, so it parses as a profile with no
  // sections.
  return ProfileText(codec.Decode(files.ReadFile(path).value_or("")));
}

std::optional<std::string> ReadProfileString(Files& files, ProfileCodec& codec, const std::string& path,
                                             std::string_view section, std::string_view key) {
  return LoadProfile(files, codec, path).Find(section, key);
}

Status WriteProfileString(Files& files, ProfileCodec& codec, const std::string& path, std::string_view section,
                          std::string_view key, std::string_view value) {
  // A predicate that always agrees makes this write unconditional.
  return WriteProfileStringIf(files, codec, path, section, key, value,
                              [](const std::optional<std::string>&) { return true; });
}

Status WriteProfileStringIf(Files& files, ProfileCodec& codec, const std::string& path, std::string_view section,
                            std::string_view key, std::string_view value,
                            const std::function<bool(const std::optional<std::string>& stored)>& still_wanted) {
  bool unencodable = false;
  // The lambda returns nullopt to leave the file as it is; unencodable records whether that
  // refusal came from the codec.
  Status status = files.UpdateFile(path, [&](const std::optional<std::string>& bytes) -> std::optional<std::string> {
    const std::string text = bytes ? codec.Decode(*bytes) : std::string();
    if (!still_wanted(ProfileText(text).Find(section, key))) return std::nullopt;
    std::optional<std::string> next = ProfileText::WithValue(text, section, key, value);
    if (!next) return std::nullopt;
    std::optional<std::string> encoded = codec.Encode(std::move(*next), bytes);
    unencodable = !encoded;
    return encoded;
  });
  // An encoding refusal gets its own message instead of the status UpdateFile reports.
  if (unencodable) return Status::Failed("write " + path + ": the value has no form in the file's encoding");
  return status;
}

}  // namespace zq
