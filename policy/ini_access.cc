#include "policy/ini_access.h"

#include "base/decimal.h"
#include "base/utf16.h"
#include "platform/profile_files.h"

namespace zq {

IniFile::IniFile(Platform& platform, std::u16string_view path)
    : platform_(platform), path_(WideToUtf8(path)) {}

IniFile IniFile::Snapshot(Platform& platform, std::u16string_view path) {
  IniFile file(platform, path);
  file.snapshot_ = platform.files.ReadFile(file.path_).value_or("");
  file.snapshot_parsed_ = ProfileText(*file.snapshot_);
  return file;
}

std::optional<std::string> IniFile::Find(std::u16string_view section, std::u16string_view key) const {
  const std::string section8 = WideToUtf8(section), key8 = WideToUtf8(key);
  if (snapshot_) return snapshot_parsed_.Find(section8, key8);
  return ReadProfileString(platform_.files, path_, section8, key8);
}

std::u16string IniFile::Read(std::u16string_view section, std::u16string_view key) {
  std::u16string value =
      Utf8ToWide(Find(section, key).value_or(""));
  value = value.substr(0, value.find(u'\0'));
  if (value.size() > kMaxIniValueUnits) value.resize(kMaxIniValueUnits);
  return value;
}

bool IniFile::Write(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::string section8 = WideToUtf8(section), key8 = WideToUtf8(key), value8 = WideToUtf8(value);
  if (!WriteProfileString(platform_.files, path_, section8, key8, value8)) return false;
  if (snapshot_) {
    snapshot_ = ProfileText::WithValue(*snapshot_, section8, key8, value8);
    snapshot_parsed_ = ProfileText(snapshot_.value_or(""));
  }
  return true;
}

std::vector<std::string> IniFile::KeyNames(std::u16string_view section) {
  if (snapshot_) return snapshot_parsed_.KeyNames(WideToUtf8(section));
  return LoadProfile(platform_.files, path_).KeyNames(WideToUtf8(section));
}

std::u16string ReadIniString(IniFile& file, std::u16string_view section, std::u16string_view key,
                             std::u16string_view default_value) {
  std::u16string value = file.Read(section, key);
  if (value.empty() && !default_value.empty()) {
    file.Write(section, key, default_value);
    return std::u16string(default_value);
  }
  return value;
}

uint32_t ReadIniUInt(IniFile& file, std::u16string_view section, std::u16string_view key,
                     uint32_t default_value) {
  const std::u16string text = file.Read(section, key);
  if (text.empty()) {
    WriteIniUInt(file, section, key, default_value);
    return default_value;
  }
  return static_cast<uint32_t>(ParseDecimalInt(text));
}

bool WriteIniString(IniFile& file, std::u16string_view section, std::u16string_view key,
                    std::u16string_view value) {
  return file.Write(section, key, value);
}

bool WriteIniUInt(IniFile& file, std::u16string_view section, std::u16string_view key, uint32_t value) {
  return file.Write(section, key, Utf8ToWide(std::to_string(value)));
}

}  // namespace zq
