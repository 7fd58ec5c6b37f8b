/*
 * Implements IniFile's three read modes and the accessors that write defaults back. Read turns
 * section and key into UTF-8. It then asks the snapshot's parse, the cache's current parse, or a
 * fresh read of the file, and passes the result through AsRead, so all modes see values cut the
 * same way. Every write goes to the file through WriteProfileStringIf, with a predicate that
 * judges the stored value as Read would see it. After a write the cache entry is dropped, and a
 * snapshot has the write applied to its own copy. ReadIniString and ReadIniUInt write a default
 * only while the stored value is still empty.
 */
#include "policy/ini_access.h"

#include <algorithm>

#include "base/decimal.h"
#include "base/utf16.h"
#include "platform/profile_files.h"

namespace zq {

IniFile::IniFile(Platform& platform, std::u16string_view path)
    : platform_(platform), path_(WideToUtf8(path)) {}

IniFile::IniFile(Platform& platform, std::string path, ProfileCache& cache)
    : platform_(platform), path_(std::move(path)), cache_(&cache) {}

IniFile IniFile::Snapshot(Platform& platform, std::string path) {
  // The wide constructor is given an empty path, and the UTF-8 path is then set directly, so no
  // round trip through UTF-16 is needed.
  IniFile file(platform, u"");
  file.path_ = std::move(path);
  // A missing file decodes from "", so the snapshot is still engaged, and a snapshot of an absent
  // file reads every key as empty.
  file.snapshot_ = platform.profile_codec.Decode(platform.files.ReadFile(file.path_).value_or(""));
  file.snapshot_parsed_ = ProfileText(*file.snapshot_);
  return file;
}

namespace {

// A stored value as the accessors see it: up to its first NUL, at most
// kMaxIniValueUnits units.
std::u16string AsRead(const std::string* stored) {
  std::u16string value = stored ? Utf8ToWide(*stored) : std::u16string();
  // Without a NUL, find gives npos, so the size or the limit wins; "ab\0cd" gives 2, and 4095 'x'
  // plus one two-byte character is 4096 units cut to 4095.
  value.resize(std::min({value.find(u'\0'), value.size(), kMaxIniValueUnits}));
  return value;
}

std::u16string AsRead(const std::optional<std::string>& stored) { return AsRead(stored ? &*stored : nullptr); }

// Accepts any stored value, which turns WriteIf into an unconditional write.
bool Always(std::u16string_view) { return true; }

}  // namespace

std::u16string IniFile::Read(std::u16string_view section, std::u16string_view key) {
  const std::string section8 = WideToUtf8(section), key8 = WideToUtf8(key);
  if (snapshot_) return AsRead(snapshot_parsed_.Value(section8, key8));
  if (cache_ != nullptr) {
    // The shared_ptr keeps this parse alive even if the cache drops it during the call.
    const std::shared_ptr<const ProfileText> text = cache_->Load(path_);
    return AsRead(text->Value(section8, key8));
  }
  return AsRead(ReadProfileString(platform_.files, platform_.profile_codec, path_, section8, key8));
}

bool IniFile::Write(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  return WriteIf(section, key, value, Always);
}

bool IniFile::WriteIf(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                      const std::function<bool(std::u16string_view stored)>& still_wanted) {
  const std::string section8 = WideToUtf8(section), key8 = WideToUtf8(key), value8 = WideToUtf8(value);
  // The predicate sees the stored value cut at NUL and limit, so it compares against what a reader
  // saw, not the raw text.
  const auto wanted = [&](const std::optional<std::string>& stored) { return still_wanted(AsRead(stored)); };
  const bool written = WriteProfileStringIf(platform_.files, platform_.profile_codec, path_, section8, key8, value8, wanted).ok();
  // Even a write that failed may have replaced the file.
  if (cache_ != nullptr) cache_->Forget(path_);
  if (!written) return false;
  if (snapshot_) {
    // The value is applied to the snapshot's own old content, so other changes made on disk since
    // the snapshot stay unseen.
    snapshot_ = ProfileText::WithValue(*snapshot_, section8, key8, value8);
    // The content is parsed again so that Read and KeyNames reflect the write.
    snapshot_parsed_ = ProfileText(snapshot_.value_or(""));
  }
  return true;
}

std::vector<std::string> IniFile::KeyNames(std::u16string_view section) {
  if (snapshot_) return snapshot_parsed_.KeyNames(WideToUtf8(section));
  if (cache_ != nullptr) return cache_->Load(path_)->KeyNames(WideToUtf8(section));
  return LoadProfile(platform_.files, platform_.profile_codec, path_).KeyNames(WideToUtf8(section));
}

std::u16string ReadIniString(IniFile& file, std::u16string_view section, std::u16string_view key,
                             std::u16string_view default_value) {
  std::u16string value = file.Read(section, key);
  // An empty stored value counts as missing, and an empty default is never written.
  if (value.empty() && !default_value.empty()) {
    // Unless another process has stored a value since it was read.
    file.WriteIf(section, key, default_value, [](std::u16string_view stored) { return stored.empty(); });
    // The default is returned whether the write was skipped, refused or done.
    return std::u16string(default_value);
  }
  return value;
}

uint32_t ReadIniUInt(IniFile& file, std::u16string_view section, std::u16string_view key,
                     uint32_t default_value) {
  const std::u16string text = file.Read(section, key);
  if (text.empty()) {
    file.WriteIf(section, key, Utf8ToWide(std::to_string(default_value)),
                 [](std::u16string_view stored) { return stored.empty(); });
    return default_value;
  }
  // Per the tests, "abc" reads as 0 and "-1" comes back as 4294967295 after the cast.
  return static_cast<uint32_t>(ParseDecimalInt(text));
}

bool WriteIniString(IniFile& file, std::u16string_view section, std::u16string_view key,
                    std::u16string_view value) {
  return file.Write(section, key, value);
}

bool WriteIniUInt(IniFile& file, std::u16string_view section, std::u16string_view key, uint32_t value) {
  // std::to_string writes plain decimal, the form ReadIniUInt parses back.
  return file.Write(section, key, Utf8ToWide(std::to_string(value)));
}

}  // namespace zq
