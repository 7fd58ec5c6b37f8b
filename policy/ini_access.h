// The accessors through which every INI value of the host is read and
// written. Reading an empty or missing key that has a default writes the
// default back, so the file documents the values in force.
#ifndef ZQ_POLICY_INI_ACCESS_H_
#define ZQ_POLICY_INI_ACCESS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/profile_cache.h"
#include "platform/profile_text.h"

namespace zq {

// A stored text value is seen up to this many UTF-16 units.
constexpr size_t kMaxIniValueUnits = 4095;

// One INI file. Reads go to the file every time; through a cache, they see
// the file as it is at that moment without parsing it again while it is
// unchanged; a snapshot reads the file once. Writes always go to the file.
class IniFile {
 public:
  IniFile(Platform& platform, std::u16string_view path);
  // `path` is UTF-8; `cache` outlives the object.
  IniFile(Platform& platform, std::string path, ProfileCache& cache);
  static IniFile Snapshot(Platform& platform, std::string path);

  // The stored value, cut at its first NUL and to kMaxIniValueUnits; empty
  // when missing.
  std::u16string Read(std::u16string_view section, std::u16string_view key);
  // False when the file cannot be written (no folder, say) or the value
  // does not fit on one line.
  bool Write(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  // Writes only while the stored value, read as Read reads it, still
  // satisfies `still_wanted` at the moment of writing.
  bool WriteIf(std::u16string_view section, std::u16string_view key, std::u16string_view value,
               const std::function<bool(std::u16string_view stored)>& still_wanted);

  // The key names `section` holds now, lowered.
  std::vector<std::string> KeyNames(std::u16string_view section);

 private:
  Platform& platform_;
  std::string path_;
  ProfileCache* cache_ = nullptr;
  // For a snapshot: the content decoded to UTF-8, and the same parsed once.
  std::optional<std::string> snapshot_;
  ProfileText snapshot_parsed_;
};

std::u16string ReadIniString(IniFile& file, std::u16string_view section, std::u16string_view key,
                             std::u16string_view default_value);
uint32_t ReadIniUInt(IniFile& file, std::u16string_view section, std::u16string_view key,
                     uint32_t default_value);
bool WriteIniString(IniFile& file, std::u16string_view section, std::u16string_view key,
                    std::u16string_view value);
bool WriteIniUInt(IniFile& file, std::u16string_view section, std::u16string_view key, uint32_t value);

}  // namespace zq

#endif  // ZQ_POLICY_INI_ACCESS_H_
