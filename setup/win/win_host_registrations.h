// The host's registrations on Windows: two manifests beside the host, one
// per browser family, and each browser's registry key naming one, per user
// in HKCU or machine-wide in HKLM's 32-bit view (setup/win/registration_win.h).
// There is no reliable test of whether a browser is installed (per-user
// installs leave no trace in HKLM, portable ones none at all), so every
// browser counts as found; the keys cost nothing where no browser reads them.
// The manifests go through the platform's Files.
#ifndef ZQ_SETUP_WIN_WIN_HOST_REGISTRATIONS_H_
#define ZQ_SETUP_WIN_WIN_HOST_REGISTRATIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/host_registrations.h"
#include "setup/win/registration_win.h"

namespace zq {

class WinHostRegistrations : public HostRegistrations {
 public:
  explicit WinHostRegistrations(Platform& platform) : platform_(platform) {}

  PathStyle path_style() const override { return PathStyle::kWindows; }
  std::string DefaultHost(const std::string& folder) const override { return folder + "\\zq_ext_chrome.exe"; }
  std::string DefaultsFile(const std::string& folder) const override { return folder + "\\" + kDefaultsFileName; }
  std::string PreferredPath(const std::string& path) const override;
  bool SamePath(const std::string& a, const std::string& b) const override;
  bool IsHost(const std::string& path) override;
  const char* HostKind() const override { return ""; }
  bool FindsBrowsers() const override { return false; }

  Status CheckUser(bool, std::string&) override { return Status::Ok(); }
  BrowserPresence FindPresence(const Browser&) override {
    BrowserPresence presence;
    presence.detectable = false;
    return presence;
  }
  std::string WouldHideProfile(const Browser&) override { return ""; }

  std::optional<RegistrationPlace> WrittenPlace(const Browser& browser, bool system) override;
  std::vector<RegistrationPlace> LookupPlaces(const Browser& browser) override;
  LookupRule RuleOf(const Browser&) const override { return LookupRule::kFirstValueWins; }
  std::string ManifestFor(const RegistrationPlace& place, const std::string& host,
                          BrowserFamily family) const override;
  HostFile FindHost(const std::string& manifest, const std::string& path) override;
  std::vector<std::string> ExtraArguments(BrowserFamily family) const override;

  RegistrationEntry Read(const RegistrationPlace& place) override;
  Status Write(const std::vector<RegistrationWrite>& writes) override;
  Status Remove(const RegistrationPlace& place) override;
  std::optional<std::string> WhoNames(const std::string& manifest) override;
  Status RemoveManifest(const std::string& manifest) override;
  std::string MachineWideNote() const override;

 private:
  struct Key {
    RegistryView view;
    std::string vendor;
  };
  // The key a place names.
  std::optional<Key> KeyOf(const RegistrationPlace& place) const;
  // Puts back the keys of writes[0, count) as they were.
  void RestoreKeys(const std::vector<RegistrationWrite>& writes, size_t count) const;

  Platform& platform_;
};

}  // namespace zq

#endif  // ZQ_SETUP_WIN_WIN_HOST_REGISTRATIONS_H_
