// The profile files of the Windows build. The download manager reads and
// writes the same INI files with the profile functions, so a file keeps the
// encoding it has (UTF-16LE with its mark, else the ANSI code page); the
// text rules and the locking are those of every platform. Takes the place
// of platform/profile_files.cc. No <windows.h> here: it would rename
// WriteProfileString.
#include "platform/profile_files.h"
#include "platform/win/profile_encoding.h"

namespace zq {

std::string DecodeProfileFile(std::string bytes) {
  const std::optional<std::string> held(std::move(bytes));
  return DecodeProfile(*held, DetectProfileEncoding(held), AnsiCodePage());
}

ProfileText LoadProfile(Files& files, const std::string& path) {
  return ProfileText(DecodeProfileFile(files.ReadFile(path).value_or("")));
}

std::optional<std::string> ReadProfileString(Files& files, const std::string& path, std::string_view section,
                                             std::string_view key) {
  return LoadProfile(files, path).Find(section, key);
}

Status WriteProfileString(Files& files, const std::string& path, std::string_view section, std::string_view key,
                          std::string_view value) {
  return WriteProfileStringIf(files, path, section, key, value, [](const std::optional<std::string>&) { return true; });
}

Status WriteProfileStringIf(Files& files, const std::string& path, std::string_view section, std::string_view key,
                            std::string_view value,
                            const std::function<bool(const std::optional<std::string>& stored)>& still_wanted) {
  bool unencodable = false;
  Status status = files.UpdateFile(path, [&](const std::optional<std::string>& bytes) -> std::optional<std::string> {
    const ProfileEncoding encoding = DetectProfileEncoding(bytes);
    const std::string text = bytes ? DecodeProfile(*bytes, encoding, AnsiCodePage()) : std::string();
    if (!still_wanted(ProfileText(text).Find(section, key))) return std::nullopt;
    const std::optional<std::string> next = ProfileText::WithValue(text, section, key, value);
    if (!next) return std::nullopt;
    std::optional<std::string> encoded = EncodeProfile(*next, encoding, AnsiCodePage());
    unencodable = !encoded;
    return encoded;
  });
  if (unencodable) return Status::Failed("write " + path + ": the value has no form in the file's code page");
  return status;
}

}  // namespace zq
