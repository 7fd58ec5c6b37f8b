#include "setup/browsers.h"

namespace zq {
namespace {

using Family = BrowserFamily;

// Chromium-family browsers read the machine-wide folder compiled into them:
// Google-branded builds and Brave read Chrome's, other unbranded builds
// (Chromium, Vivaldi) read Chromium's. Opera's is not known. Gecko builds
// read one folder below their own system directory; on Debian that is
// /usr/lib, never /usr/lib64.
// On Windows every Chromium build tries the Chromium key before Chrome's, in
// each hive, except Google's own and Opera, which read only Chrome's; Edge
// tries its own first. Older Chromium, Brave and Vivaldi builds read only
// Chrome's key, so that is the one written for them. Every Gecko browser
// reads Mozilla's key. Keys of a browser's own vendor that it never reads
// (Brave's, Vivaldi's) are not written.
const std::vector<Browser> kBrowsers = {
    {"chrome", "Google Chrome", Family::kChromium, UserBase::kChromeConfig, "google-chrome/NativeMessagingHosts",
     "etc/opt", "chrome/native-messaging-hosts", {"google-chrome", "google-chrome-stable", nullptr},
     "com.google.Chrome", nullptr,
     "Google\\Chrome", {"Google\\Chrome", nullptr}},
    {"chrome-beta", "Google Chrome Beta", Family::kChromium, UserBase::kChromeConfig,
     "google-chrome-beta/NativeMessagingHosts", "etc/opt", "chrome/native-messaging-hosts",
     {"google-chrome-beta", nullptr}, nullptr, nullptr,
     "Google\\Chrome", {"Google\\Chrome", nullptr}},
    {"chrome-unstable", "Google Chrome Dev", Family::kChromium, UserBase::kChromeConfig,
     "google-chrome-unstable/NativeMessagingHosts", "etc/opt", "chrome/native-messaging-hosts",
     {"google-chrome-unstable", nullptr}, "com.google.ChromeDev", nullptr,
     "Google\\Chrome", {"Google\\Chrome", nullptr}},
    {"chromium", "Chromium", Family::kChromium, UserBase::kChromeConfig, "chromium/NativeMessagingHosts", "etc",
     "chromium/native-messaging-hosts", {"chromium", "chromium-browser", nullptr}, "org.chromium.Chromium",
     "chromium",
     "Chromium", {"Chromium", "Google\\Chrome", nullptr}},
    // Brave builds its user folder from the XDG folder alone and reads
    // Chrome's machine-wide folder, not one of its own.
    {"brave", "Brave", Family::kChromium, UserBase::kXdgConfig, "BraveSoftware/Brave-Browser/NativeMessagingHosts",
     "etc/opt", "chrome/native-messaging-hosts", {"brave-browser", "brave-browser-stable", "brave", nullptr},
     "com.brave.Browser", "brave",
     "Google\\Chrome", {"Chromium", "Google\\Chrome", nullptr}},
    {"edge", "Microsoft Edge", Family::kChromium, UserBase::kChromeConfig, "microsoft-edge/NativeMessagingHosts",
     "etc/opt", "edge/native-messaging-hosts", {"microsoft-edge", "microsoft-edge-stable", nullptr},
     "com.microsoft.Edge", nullptr,
     "Microsoft\\Edge", {"Microsoft\\Edge", "Chromium", "Google\\Chrome", nullptr}},
    {"vivaldi", "Vivaldi", Family::kChromium, UserBase::kChromeConfig, "vivaldi/NativeMessagingHosts", "etc",
     "chromium/native-messaging-hosts", {"vivaldi", "vivaldi-stable", nullptr}, "com.vivaldi.Vivaldi", "vivaldi",
     "Google\\Chrome", {"Chromium", "Google\\Chrome", nullptr}},
    {"opera", "Opera", Family::kChromium, UserBase::kChromeConfig, "opera/NativeMessagingHosts", nullptr, nullptr,
     {"opera", nullptr}, "com.opera.Opera", "opera",
     "Google\\Chrome", {"Google\\Chrome", nullptr}},
    {"firefox", "Firefox", Family::kGecko, UserBase::kHome, ".mozilla/native-messaging-hosts", "usr/lib",
     "mozilla/native-messaging-hosts", {"firefox", "firefox-esr", nullptr}, "org.mozilla.firefox", "firefox",
     "Mozilla", {"Mozilla", nullptr}},
    {"librewolf", "LibreWolf", Family::kGecko, UserBase::kHome, ".librewolf/native-messaging-hosts", "usr/lib",
     "librewolf/native-messaging-hosts", {"librewolf", nullptr}, "io.gitlab.librewolf-community", nullptr,
     "Mozilla", {"Mozilla", nullptr}},
    {"waterfox", "Waterfox", Family::kGecko, UserBase::kHome, ".waterfox/native-messaging-hosts", "usr/lib",
     "waterfox/native-messaging-hosts", {"waterfox", nullptr}, "net.waterfox.waterfox", nullptr,
     "Mozilla", {"Mozilla", nullptr}},
};

}  // namespace

const std::vector<Browser>& AllBrowsers() { return kBrowsers; }

const Browser* FindBrowser(const std::string& name) {
  for (const Browser& browser : kBrowsers) {
    if (name == browser.name) return &browser;
  }
  return nullptr;
}

std::string BrowserNames() {
  std::string names;
  for (const Browser& browser : kBrowsers) names += (names.empty() ? "" : ", ") + std::string(browser.name);
  return names;
}

bool SnapUsesPortal(const Browser& browser) { return std::string(browser.name) == "firefox"; }

}  // namespace zq
