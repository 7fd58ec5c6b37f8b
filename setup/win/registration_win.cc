/*
 * Reads, writes and deletes the host's registry key, whose default value names the manifest, in
 * one of three views: HKCU, or HKLM with the 32-bit or the 64-bit flag. Each call opens its own
 * key through the Key wrapper, which closes the handle when it goes out of scope, and takes root
 * and view flag from the RegistryView. LookupOrder decides which views this machine has, and
 * AllRegistrations walks them so uninstall can see which keys still name a manifest.
 */
#include "setup/win/registration_win.h"

#include <windows.h>

#include "platform/win/win_status.h"
#include "platform/win/win_text.h"
#include "setup/browsers.h"

namespace zq {
namespace {

HKEY Root(RegistryView view) { return view == RegistryView::kUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// HKCU\SOFTWARE is shared by both views: no flag.
REGSAM ViewFlag(RegistryView view) {
  switch (view) {
    case RegistryView::kUser:
      return 0;
    case RegistryView::kMachine32:
      return KEY_WOW64_32KEY;
    case RegistryView::kMachine64:
      return KEY_WOW64_64KEY;
  }
  return 0;
}

// Owns one HKEY and closes it on destruction. Open or Create is called once per object, since
// either stores into key_ directly.
class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  LONG Open(RegistryView view, const std::wstring& path, REGSAM access) {
    return RegOpenKeyExW(Root(view), path.c_str(), 0, access | ViewFlag(view), &key_);
  }
  LONG Create(RegistryView view, const std::wstring& path) {
    return RegCreateKeyExW(Root(view), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_SET_VALUE | ViewFlag(view), nullptr, &key_, nullptr);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The failure with the system's own words ("Access is denied.").
Status Fail(LONG status) { return Status::Failed(Win32ErrorText(static_cast<DWORD>(status))); }

// A key with no values and no subkeys.
bool IsEmpty(RegistryView view, const std::wstring& path) {
  Key key;
  // A key that cannot be opened counts as not empty, so the climb in RemoveRegistration stops
  // there.
  if (key.Open(view, path, KEY_QUERY_VALUE) != ERROR_SUCCESS) return false;
  DWORD subkeys = 0, values = 0;
  return RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                          nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         subkeys == 0 && values == 0;
}

// A 32-bit program on 64-bit Windows, whose HKLM\SOFTWARE is redirected.
bool OnWow64() {
  BOOL wow64 = FALSE;
  // A failed IsWow64Process call counts as not WOW64.
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

std::vector<RegistryView> LookupOrder() {
  // Without WOW64 there is a single HKLM view, so kMachine64 is left out.
  if (!OnWow64()) return {RegistryView::kUser, RegistryView::kMachine32};
  return {RegistryView::kUser, RegistryView::kMachine32, RegistryView::kMachine64};
}

std::string RegistrationKey(const std::string& vendor) {
  return "SOFTWARE\\" + vendor + "\\NativeMessagingHosts\\" + kHostName;
}

std::string RegistrationName(RegistryView view, const std::string& vendor) {
  switch (view) {
    case RegistryView::kUser:
      return "HKCU\\" + RegistrationKey(vendor);
    case RegistryView::kMachine32:
      // substr(9) drops the leading "SOFTWARE\" so that WOW6432Node goes in after it:
      // "SOFTWARE\V\..." becomes "HKLM\SOFTWARE\WOW6432Node\V\...".
      return OnWow64() ? "HKLM\\SOFTWARE\\WOW6432Node\\" + RegistrationKey(vendor).substr(9)
                       : "HKLM\\" + RegistrationKey(vendor);
    case RegistryView::kMachine64:
      return "HKLM\\" + RegistrationKey(vendor) + " (64-bit view)";
  }
  return "";
}

Registration ReadRegistration(RegistryView view, const std::string& vendor) {
  Registration registration;
  Key key;
  if (key.Open(view, WinWide(Utf8ToWide(RegistrationKey(vendor))), KEY_QUERY_VALUE) != ERROR_SUCCESS) return registration;
  registration.key_exists = true;
  DWORD bytes = 0;
  // The first call passes no buffer and only learns the size in bytes. RRF_RT_REG_SZ accepts only
  // strings, so a default value of another type gives ERROR_UNSUPPORTED_TYPE.
  LONG status = RegGetValueW(key.get(), nullptr, nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
  if (status == ERROR_UNSUPPORTED_TYPE) registration.wrong_type = true;
  if (status != ERROR_SUCCESS) return registration;
  // One extra wide character leaves room for a terminator. After the second read the string is cut
  // at its first NUL.
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  status = RegGetValueW(key.get(), nullptr, nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes);
  if (status != ERROR_SUCCESS) return registration;
  value.resize(wcsnlen(value.c_str(), value.size()));
  registration.manifest = WideToUtf8(value);
  return registration;
}

Status WriteRegistration(RegistryView view, const std::string& vendor, const std::string& manifest) {
  Key key;
  const LONG created = key.Create(view, WinWide(Utf8ToWide(RegistrationKey(vendor))));
  if (created != ERROR_SUCCESS) return Fail(created);
  const std::wstring value = WinWide(Utf8ToWide(manifest));
  // The size in bytes includes the terminating NUL.
  const LONG set = RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  return set == ERROR_SUCCESS ? Status::Ok() : Fail(set);
}

Status RemoveRegistration(RegistryView view, const std::string& vendor) {
  std::wstring path = WinWide(Utf8ToWide(RegistrationKey(vendor)));
  {
    Key key;
    const LONG opened = key.Open(view, path, KEY_SET_VALUE);
    // A missing key means done. A missing value still lets the climb below remove empty keys.
    if (opened == ERROR_FILE_NOT_FOUND) return Status::Ok();
    if (opened != ERROR_SUCCESS) return Fail(opened);
    const LONG deleted = RegDeleteValueW(key.get(), nullptr);
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) return Fail(deleted);
  }
  // Up to, not including, SOFTWARE; a key that still holds anything stops it.
  while (path.find(L'\\') != std::wstring::npos && IsEmpty(view, path)) {
    if (RegDeleteKeyExW(Root(view), path.c_str(), ViewFlag(view), 0) != ERROR_SUCCESS) break;
    path.resize(path.rfind(L'\\'));
  }
  return Status::Ok();
}

std::vector<std::pair<std::string, std::string>> AllRegistrations(const std::vector<std::string>& vendors) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const RegistryView view : LookupOrder()) {
    for (const std::string& vendor : vendors) {
      const Registration registration = ReadRegistration(view, vendor);
      if (registration.manifest) found.push_back({RegistrationName(view, vendor), *registration.manifest});
    }
  }
  return found;
}

}  // namespace zq
