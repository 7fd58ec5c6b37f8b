/*
 * Reads one string value from the 32-bit view of HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT. A scoped
 * RegistryKey opens the key for queries only and closes it on every return path. ReadString
 * queries into a fixed stack buffer, accepts only the two string types, cuts at the first
 * terminator and converts to UTF-8. A key that will not open, a value that does not fit, or a
 * value of another type reads as missing.
 */
#include "platform/win/registry_win.h"

#include <windows.h>

#include "platform/win/win_text.h"

namespace zq {
namespace {

constexpr DWORD kMaxValueUnits = 512;

class RegistryKey {
 public:
  RegistryKey(HKEY root, const std::wstring& path) {
    // On failure key_ is reset to null, which ReadString takes as a missing key.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<std::string> WinRegistry::ReadString(RegistryHive hive, std::string_view key, std::string_view value_name) {
  const RegistryKey opened(hive == RegistryHive::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT,
                           WinWide(Utf8ToWide(key)));
  if (opened.get() == nullptr) return std::nullopt;
  const std::wstring name = WinWide(Utf8ToWide(value_name));
  wchar_t buffer[kMaxValueUnits + 1] = {};
  DWORD type = 0;
  // In bytes, 1024 for 512 units; a longer value fails the query with ERROR_MORE_DATA and so reads
  // as missing.
  DWORD bytes = kMaxValueUnits * sizeof(wchar_t);
  if (RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  // Stored strings need not end in a terminator; the buffer has room for one.
  std::wstring_view text(buffer, bytes / sizeof(wchar_t));
  if (const size_t end = text.find(L'\0'); end != std::wstring_view::npos) text = text.substr(0, end);
  return WideToUtf8(text);
}

}  // namespace zq
