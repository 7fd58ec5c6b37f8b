// What the Windows end-to-end tests put around the host: registry values of
// the 32-bit view, restored afterwards, and the folder of temporary files.
// Every fixture undoes its change when it is destroyed; none is safe to
// share between threads. The download manager is tests/e2e/manager_fixture.h.
#ifndef ZQ_TESTS_E2E_WIN_WIN_FIXTURES_H_
#define ZQ_TESTS_E2E_WIN_WIN_FIXTURES_H_

#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win/win_text.h"

namespace zq {

// Registry keys in the 32-bit view, where the 32-bit host looks.
inline bool SetRegistryValue(HKEY root, const std::wstring& key, const wchar_t* name, DWORD type, const void* data,
                             DWORD bytes) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const bool set = RegSetValueExW(opened, name, 0, type, static_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
  RegCloseKey(opened);
  return set;
}

inline bool SetRegistryString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  return SetRegistryValue(root, key, name, REG_SZ, value.c_str(),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

inline void DeleteRegistryTree(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) return;
  RegDeleteTreeW(opened, nullptr);
  RegCloseKey(opened);
  RegDeleteKeyExW(root, key.c_str(), KEY_WOW64_32KEY, 0);
}

// One registry value set for a test; the value it replaced, or its absence,
// is restored at the end.
class ScopedRegistryValue {
 public:
  ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, DWORD type, const void* data, DWORD bytes)
      : root_(root), key_(std::move(key)), name_(std::move(name)) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened) == ERROR_SUCCESS) {
      DWORD size = 0;
      if (RegQueryValueExW(opened, name_.c_str(), nullptr, &old_type_, nullptr, &size) == ERROR_SUCCESS) {
        old_.emplace(size, '\0');
        RegQueryValueExW(opened, name_.c_str(), nullptr, &old_type_, reinterpret_cast<BYTE*>(old_->data()), &size);
        old_->resize(size);
      }
      RegCloseKey(opened);
    }
    EXPECT_TRUE(SetRegistryValue(root_, key_, name_.c_str(), type, data, bytes)) << WideToUtf8(key_ + L"\\" + name_);
  }
  ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, DWORD number)
      : ScopedRegistryValue(root, std::move(key), std::move(name), REG_DWORD, &number, sizeof number) {}
  ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, const std::wstring& text)
      : ScopedRegistryValue(root, std::move(key), std::move(name), REG_SZ, text.c_str(),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) {}
  ScopedRegistryValue(const ScopedRegistryValue&) = delete;
  ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;
  ~ScopedRegistryValue() {
    if (old_) {
      SetRegistryValue(root_, key_, name_.c_str(), old_type_, old_->data(), static_cast<DWORD>(old_->size()));
      return;
    }
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) return;
    RegDeleteValueW(opened, name_.c_str());
    RegCloseKey(opened);
  }

 private:
  HKEY root_;
  std::wstring key_;
  std::wstring name_;
  DWORD old_type_ = 0;
  std::optional<std::string> old_;
};

// The folder of this process's temporary files, with its trailing
// backslash.
inline std::string TempFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD units = GetTempPathW(MAX_PATH + 1, path);
  return WideToUtf8(std::wstring(path, units));
}

}  // namespace zq

#endif  // ZQ_TESTS_E2E_WIN_WIN_FIXTURES_H_
