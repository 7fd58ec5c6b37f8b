// The host's registrations on Linux: the manifest files themselves, in the
// folders each browser reads, per user below the home and machine-wide below
// the prefix. Browsers are found by their programs on $PATH, their per-user
// folders and their Flatpak and Snap installs. Files and folders go through
// the platform; a machine-wide install makes its manifests readable by every
// user (0644, the folders it makes 0755) whatever the umask, so that they
// serve every user's browser; per-user ones follow the user's umask. The
// folders of its user on the way to a manifest are left writable by that
// user alone (or a group of its own).
#ifndef ZQ_SETUP_LINUX_LINUX_HOST_REGISTRATIONS_H_
#define ZQ_SETUP_LINUX_LINUX_HOST_REGISTRATIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/browser_locations.h"
#include "setup/host_registrations.h"

namespace zq {

class LinuxHostRegistrations : public HostRegistrations {
 public:
  // `sudo_user`: $SUDO_USER, empty when unset.
  LinuxHostRegistrations(Platform& platform, SetupEnvironment environment, std::string sudo_user)
      : platform_(platform), environment_(std::move(environment)), sudo_user_(std::move(sudo_user)) {}

  PathStyle path_style() const override { return PathStyle::kPosix; }
  std::string DefaultHost(const std::string& folder) const override { return folder + "/zq_ext_chrome"; }
  std::string DefaultsFile(const std::string& folder) const override { return folder + "/" + kDefaultsFileName; }
  std::string PreferredPath(const std::string& path) const override { return path; }
  bool SamePath(const std::string& a, const std::string& b) const override { return a == b; }
  bool IsHost(const std::string& path) override;
  const char* HostKind() const override { return "executable "; }
  bool FindsBrowsers() const override { return true; }

  Status CheckUser(bool writing, std::string& note) override;
  BrowserPresence FindPresence(const Browser& browser) override;
  std::string WouldHideProfile(const Browser& browser) override;

  std::optional<RegistrationPlace> WrittenPlace(const Browser& browser, bool system) override;
  std::vector<RegistrationPlace> LookupPlaces(const Browser& browser) override;
  LookupRule RuleOf(const Browser& browser) const override;
  std::string ManifestFor(const RegistrationPlace& place, const std::string&, BrowserFamily) const override {
    return place.name;
  }
  HostFile FindHost(const std::string& manifest, const std::string& path) override;
  std::vector<std::string> ExtraArguments(BrowserFamily) const override { return {}; }

  Status TrustPlace(const RegistrationPlace& place) override;
  RegistrationEntry Read(const RegistrationPlace& place) override;
  Status Write(const std::vector<RegistrationWrite>& writes) override;
  Status Remove(const RegistrationPlace& place) override;
  std::optional<std::string> WhoNames(const std::string&) override { return std::nullopt; }
  Status RemoveManifest(const std::string& manifest) override { return platform_.files.RemoveFile(manifest); }
  std::string MachineWideNote() const override { return ""; }

 private:
  // The location whose file a place names; nullopt for no browser's.
  std::optional<ManifestLocation> LocationOf(const RegistrationPlace& place) const;
  std::string FindProgram(const Browser& browser) const;
  // Whether `folder` exists and holds anything but the first part of
  // `manifest_folder` (relative to it).
  bool HoldsMoreThan(const std::string& folder, const std::string& manifest_folder);
  // The XDG profile folder when it exists and ~/.mozilla does not, else
  // empty.
  std::string HiddenProfileFolder(const Browser& browser);

  Platform& platform_;
  const SetupEnvironment environment_;
  const std::string sudo_user_;
};

}  // namespace zq

#endif  // ZQ_SETUP_LINUX_LINUX_HOST_REGISTRATIONS_H_
