// The browsers whose native messaging hosts the setup program registers: one
// table of what is known of each, on Linux (its manifest folders, programs
// and sandboxed packages) and on Windows (the registry keys it reads).
// Constant data; thread-safe.
#ifndef ZQ_SETUP_BROWSERS_H_
#define ZQ_SETUP_BROWSERS_H_

#include <string>
#include <vector>

namespace zq {

// The host's registered name: the manifest's "name" and its file name.
inline constexpr char kHostName[] = "com.quorrel.zq_ext_chrome";

enum class BrowserFamily { kChromium, kGecko };

// Where the per-user folder starts: the Chromium data root (which honours
// $CHROME_CONFIG_HOME), the XDG configuration folder, or $HOME.
enum class UserBase { kChromeConfig, kXdgConfig, kHome };

struct Browser {
  const char* name;   // as given to --browser
  const char* label;  // as shown to people
  BrowserFamily family;
  UserBase user_base;
  // Below the user base, e.g. "google-chrome/NativeMessagingHosts".
  const char* user_folder;
  // Machine-wide: an anchor under the prefix that every system has ("etc",
  // "etc/opt", "usr/lib") and the folder below it; null when no standard
  // machine-wide location is known.
  const char* system_anchor;
  const char* system_folder;
  const char* programs[4];  // names on $PATH, null-terminated
  const char* flatpak_id;   // null when there is none
  const char* snap_name;    // null when there is none
  // Windows: the vendor part of the key install writes,
  // SOFTWARE\<vendor>\NativeMessagingHosts\<host name>, and the vendors whose
  // keys the browser reads, in its order (null-terminated).
  const char* registry_vendor;
  const char* registry_lookup[4];
};

// Every browser, in the order they are listed to people.
const std::vector<Browser>& AllBrowsers();
const Browser* FindBrowser(const std::string& name);
// "chrome, chrome-beta, ...".
std::string BrowserNames();

// A snap of this browser reaches hosts outside its sandbox through the
// desktop portal, which reads the ordinary manifest folders.
bool SnapUsesPortal(const Browser& browser);

}  // namespace zq

#endif  // ZQ_SETUP_BROWSERS_H_
