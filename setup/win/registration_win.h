// The host's registration in the Windows registry: the default value (REG_SZ,
// the manifest's absolute path) of
// SOFTWARE\<vendor>\NativeMessagingHosts\<host name>, per user in HKCU, or
// machine-wide in HKLM. This program is 32-bit, so its view of HKLM is the
// 32-bit one, SOFTWARE\WOW6432Node on 64-bit Windows, which every browser
// reads before the 64-bit one. Not thread-safe; one setup process at a time
// is assumed.
#ifndef ZQ_SETUP_WIN_REGISTRATION_WIN_H_
#define ZQ_SETUP_WIN_REGISTRATION_WIN_H_

#include <optional>
#include <string>
#include <vector>

#include "base/status.h"

namespace zq {

enum class RegistryView { kUser, kMachine32, kMachine64 };

// Where browsers look, in their order: the user's key first, then the
// machine's 32-bit view, then its 64-bit view, which 32-bit Windows does not
// have. The first key found wins.
std::vector<RegistryView> LookupOrder();

// The view install writes: HKCU, or HKLM's 32-bit view with --system.
inline RegistryView WrittenView(bool system) { return system ? RegistryView::kMachine32 : RegistryView::kUser; }

// "SOFTWARE\Google\Chrome\NativeMessagingHosts\com.quorrel.zq_ext_chrome".
std::string RegistrationKey(const std::string& vendor);
// The key as people find it in regedit: "HKCU\SOFTWARE\...",
// "HKLM\SOFTWARE\WOW6432Node\..." or "HKLM\SOFTWARE\...".
std::string RegistrationName(RegistryView view, const std::string& vendor);

struct Registration {
  bool key_exists = false;
  // The default value when it is a string; nullopt when it is missing or
  // of another type (then `wrong_type`).
  std::optional<std::string> manifest;
  bool wrong_type = false;
};

Registration ReadRegistration(RegistryView view, const std::string& vendor);

// Sets the default value, creating the keys. Fails with the system's words
// ("Access is denied.") when it cannot.
Status WriteRegistration(RegistryView view, const std::string& vendor, const std::string& manifest);

// Deletes the default value, then the key and each key above it, below
// SOFTWARE, that this leaves empty. A missing key is no error.
Status RemoveRegistration(RegistryView view, const std::string& vendor);

// Every registration of the host in any view under any of `vendors`, as
// (name, manifest) pairs, in lookup order.
std::vector<std::pair<std::string, std::string>> AllRegistrations(const std::vector<std::string>& vendors);

}  // namespace zq

#endif  // ZQ_SETUP_WIN_REGISTRATION_WIN_H_
