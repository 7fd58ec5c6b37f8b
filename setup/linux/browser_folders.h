// Where each browser reads the host's manifest on Linux, per user and
// machine-wide, and how to tell whether it is installed (natively, or only
// inside a Flatpak or Snap sandbox that cannot start a host outside it).
// Pure lookups over a SetupEnvironment and the file system; thread-compatible.
#ifndef ZQ_SETUP_LINUX_BROWSER_FOLDERS_H_
#define ZQ_SETUP_LINUX_BROWSER_FOLDERS_H_

#include <optional>
#include <string>

#include "setup/browsers.h"
#include "setup/linux/setup_environment.h"

namespace zq {

// One place a manifest lives: `folder` below `anchor`. Install creates the
// anchor when missing and keeps it; uninstall removes the folders below it
// that it leaves empty, never the anchor.
struct ManifestLocation {
  std::string anchor;
  std::string folder;  // relative to anchor, no leading or trailing "/"

  std::string Folder() const { return anchor + "/" + folder; }
  std::string File() const { return Folder() + "/" + kHostName + ".json"; }
};

// Empty `anchor` when the environment gives no home.
ManifestLocation UserLocation(const Browser& browser, const SetupEnvironment& environment);
// nullopt when the browser has no standard machine-wide location.
std::optional<ManifestLocation> SystemLocation(const Browser& browser, const SetupEnvironment& environment);

// What is known of a browser's installation.
struct BrowserPresence {
  std::string program;       // the native program found on $PATH, or empty
  std::string config_folder; // its existing per-user folder, or empty
  std::string sandbox;       // "a Flatpak (org.chromium.Chromium)", "a Snap (chromium)", or empty

  bool native() const { return !program.empty() || !config_folder.empty(); }
  bool found() const { return native() || !sandbox.empty(); }
};

BrowserPresence FindPresence(const Browser& browser, const SetupEnvironment& environment);

// Firefox reads its user manifests from ~/.mozilla only, but the mere
// existence of ~/.mozilla makes Firefox use a profile there instead of its
// XDG one. The XDG profile folder when it exists and ~/.mozilla does not
// (creating ~/.mozilla would hide that profile), else empty.
std::string HiddenProfileFolder(const Browser& browser, const SetupEnvironment& environment);

// A snap of this browser reaches hosts outside its sandbox through the
// desktop portal, which reads the ordinary manifest folders.
bool SnapUsesPortal(const Browser& browser);

}  // namespace zq

#endif  // ZQ_SETUP_LINUX_BROWSER_FOLDERS_H_
