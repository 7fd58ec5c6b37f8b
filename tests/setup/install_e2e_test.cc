// "zq_ext_chrome_setup install" and "uninstall" over a temporary home and
// system root: where each browser's manifest goes, what it says, which
// browsers are set up when none is named, the sandboxed installs, refused
// input, and files that are not the setup program's own.

#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/setup/setup_tree.h"

namespace zq {
namespace {

// Fixture for the install and uninstall tests, with a fresh `SetupTree` per test.
class InstallTest : public testing::Test {
 protected:
  // With no `more`, no `--browser` is passed, so install picks the browsers it finds itself.
  std::vector<std::string> InstallArguments(std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments = {"install", "--host", ZQ_HOST_PATH, "--chrome-extension", kChromeId,
                                          "--firefox-addon", kFirefoxId};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
  // `folder` is one of the `user` columns of `kPlaces`, relative to HOME.
  std::string UserFile(const std::string& folder) const { return setup_.home() + "/" + folder + "/" + kManifestName; }

  SetupTree setup_;
};

// Where each browser reads its manifest, spelled out, per user (below HOME,
// with XDG_CONFIG_HOME at ~/.config) and machine-wide (below the prefix).
struct Place {
  // Name as given to `--browser`.
  const char* browser;
  const char* user;    // below HOME
  const char* system;  // below the prefix; null when there is none
  bool chromium;
};
// Several browsers share one machine-wide folder. Chrome, its beta and unstable builds, and Brave
// all use etc/opt/chrome, while Chromium and Vivaldi both use etc/chromium. Opera has none, so a
// machine-wide install for it is refused.
constexpr Place kPlaces[] = {
    {"chrome", ".config/google-chrome/NativeMessagingHosts", "etc/opt/chrome/native-messaging-hosts", true},
    {"chrome-beta", ".config/google-chrome-beta/NativeMessagingHosts", "etc/opt/chrome/native-messaging-hosts", true},
    {"chrome-unstable", ".config/google-chrome-unstable/NativeMessagingHosts", "etc/opt/chrome/native-messaging-hosts",
     true},
    {"chromium", ".config/chromium/NativeMessagingHosts", "etc/chromium/native-messaging-hosts", true},
    {"brave", ".config/BraveSoftware/Brave-Browser/NativeMessagingHosts", "etc/opt/chrome/native-messaging-hosts",
     true},
    {"edge", ".config/microsoft-edge/NativeMessagingHosts", "etc/opt/edge/native-messaging-hosts", true},
    {"vivaldi", ".config/vivaldi/NativeMessagingHosts", "etc/chromium/native-messaging-hosts", true},
    {"opera", ".config/opera/NativeMessagingHosts", nullptr, true},
    {"firefox", ".mozilla/native-messaging-hosts", "usr/lib/mozilla/native-messaging-hosts", false},
    {"librewolf", ".librewolf/native-messaging-hosts", "usr/lib/librewolf/native-messaging-hosts", false},
    {"waterfox", ".waterfox/native-messaging-hosts", "usr/lib/waterfox/native-messaging-hosts", false},
};

// The mode a new file of this process gets: 0666 less the umask.
mode_t NewFileMode() {
  // A umask can only be read by setting one, so it is set to 0 and restored at once. With umask
  // 022 this returns 0644, and with 077 it returns 0600.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// `mode`: machine-wide manifests are 0644 whatever the umask; a user's own
// follow that user's umask.
void ExpectManifest(const std::string& file, bool chromium, mode_t mode, const std::string& context) {
  // Checks the manifest's fields, its allowed list for the browser family, and its permission bits
  // against `mode`.
  const std::optional<std::string> text = ReadFile(file);
  ASSERT_TRUE(text) << context << ": no " << file;
  const Json::Value manifest = ParseJson(*text);
  EXPECT_EQ(manifest["name"], "com.quorrel.zq_ext_chrome") << context;
  EXPECT_EQ(manifest["path"], ZQ_HOST_PATH) << context;
  EXPECT_EQ(manifest["type"], "stdio") << context;
  EXPECT_TRUE(manifest["description"].isString() && !manifest["description"].asString().empty()) << context;
  Json::Value allowed(Json::arrayValue);
  allowed.append(chromium ? std::string("chrome-extension://") + kChromeId + "/" : std::string(kFirefoxId));
  EXPECT_EQ(manifest[chromium ? "allowed_origins" : "allowed_extensions"], allowed) << context;
  // The other family's list must be absent, not just empty.
  EXPECT_FALSE(manifest.isMember(chromium ? "allowed_extensions" : "allowed_origins")) << context;
  struct stat status;
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  // `& 0777` drops the file type and any setuid, setgid or sticky bits before comparing.
  EXPECT_EQ(status.st_mode & 0777, mode) << context;
}

// For each browser in turn: install, install again (reported as already set up), then uninstall.
// The snapshot must match the start, so uninstall also removes the folders that install made.
TEST_F(InstallTest, EveryBrowserPerUserAndBackWithNothingLeft) {
  const std::vector<std::string> before = setup_.Snapshot();
  for (const Place& place : kPlaces) {
    const ToolRun install = setup_.Run(InstallArguments({"--browser", place.browser}));
    EXPECT_EQ(install.status, 0) << place.browser << ": " << install.errors;
    // Per-user manifests get the process's own umask applied, computed by `NewFileMode`.
    ExpectManifest(UserFile(place.user), place.chromium, NewFileMode(), place.browser);
    EXPECT_NE(install.output.find("written as asked"), std::string::npos) << place.browser << ": " << install.output;

    // A second identical install must succeed and say "already set up" rather than fail or write
    // again.
    const ToolRun again = setup_.Run(InstallArguments({"--browser", place.browser}));
    EXPECT_EQ(again.status, 0) << place.browser;
    EXPECT_NE(again.output.find("already set up"), std::string::npos) << place.browser << ": " << again.output;

    const ToolRun uninstall = setup_.Run({"uninstall", "--browser", place.browser});
    EXPECT_EQ(uninstall.status, 0) << place.browser << ": " << uninstall.errors;
    EXPECT_EQ(setup_.Snapshot(), before) << place.browser;
  }
}

// The same round trip machine-wide. The shared folders never collide, because each browser is
// uninstalled before the next one is installed.
TEST_F(InstallTest, EveryBrowserMachineWideAndBackWithNothingLeft) {
  const std::vector<std::string> before = setup_.Snapshot();
  for (const Place& place : kPlaces) {
    const ToolRun install = setup_.Run(InstallArguments({"--system", "--browser", place.browser}));
    // Opera has no machine-wide folder. Install must fail with status 1 and leave the tree
    // untouched.
    if (place.system == nullptr) {
      EXPECT_EQ(install.status, 1) << place.browser;
      EXPECT_NE(install.errors.find("no standard machine-wide location"), std::string::npos) << install.errors;
      EXPECT_EQ(setup_.Snapshot(), before) << place.browser;
      continue;
    }
    EXPECT_EQ(install.status, 0) << place.browser << ": " << install.errors;
    ExpectManifest(setup_.sysroot() + "/" + place.system + "/" + kManifestName, place.chromium, 0644, place.browser);
    // A machine-wide install writes nothing below HOME.
    EXPECT_FALSE(FileExists(UserFile(place.user))) << place.browser;

    const ToolRun uninstall = setup_.Run({"uninstall", "--system", "--browser", place.browser});
    EXPECT_EQ(uninstall.status, 0) << place.browser << ": " << uninstall.errors;
    EXPECT_EQ(setup_.Snapshot(), before) << place.browser;
  }
}

// Root's umask is often 077: what a machine-wide install makes must still be
// readable by every user's browser.
TEST_F(InstallTest, MachineWideInstallUnderATightUmaskIsReadableByAll) {
  // The umask is process-wide, so it is tightened only around this one run and then restored for
  // the rest of the test binary.
  const mode_t previous = umask(077);
  const ToolRun install = setup_.Run(InstallArguments({"--system", "--browser", "chrome"}));
  umask(previous);
  ASSERT_EQ(install.status, 0) << install.errors;
  // etc/opt is there already; the two folders below it are made.
  for (const char* folder : {"/etc/opt/chrome", "/etc/opt/chrome/native-messaging-hosts"}) {
    struct stat status;
    ASSERT_EQ(stat((setup_.sysroot() + folder).c_str(), &status), 0) << folder;
    // 0755 despite umask 077, so any user's browser can traverse the folders.
    EXPECT_EQ(status.st_mode & 0777, 0755u) << folder;
  }
  ExpectManifest(setup_.sysroot() + "/etc/opt/chrome/native-messaging-hosts/" + kManifestName, true, 0644, "umask 077");
}

// Each browser's own way of finding its per-user folder. Chrome honours CHROME_CONFIG_HOME and
// Brave ignores it. An absolute XDG_CONFIG_HOME moves the Chromium-family folders, while a
// relative one is ignored in favour of ~/.config. Firefox ignores XDG entirely.
TEST_F(InstallTest, UserFoldersFollowTheEnvironmentAsEachBrowserDoes) {
  const std::string chrome_config = setup_.tree().root() + "/chrome-config";
  const std::string xdg = setup_.tree().root() + "/xdg";
  struct {
    const char* name;
    std::vector<std::string> environment;
    const char* browser;
    std::string expected;
  } const cases[] = {
      {"chrome_config_home", {"CHROME_CONFIG_HOME=" + chrome_config}, "chrome",
       chrome_config + "/google-chrome/NativeMessagingHosts"},
      {"brave_ignores_chrome_config_home", {"CHROME_CONFIG_HOME=" + chrome_config}, "brave",
       setup_.config() + "/BraveSoftware/Brave-Browser/NativeMessagingHosts"},
      {"xdg_config_home", {"XDG_CONFIG_HOME=" + xdg}, "chromium", xdg + "/chromium/NativeMessagingHosts"},
      {"relative_xdg_config_home", {"XDG_CONFIG_HOME=relative"}, "edge",
       setup_.home() + "/.config/microsoft-edge/NativeMessagingHosts"},
      {"firefox_ignores_xdg", {"XDG_CONFIG_HOME=" + xdg}, "firefox", setup_.home() + "/.mozilla/native-messaging-hosts"},
  };
  for (const auto& c : cases) {
    const ToolRun install = setup_.Run(InstallArguments({"--browser", c.browser}), c.environment);
    EXPECT_EQ(install.status, 0) << c.name << ": " << install.errors;
    EXPECT_TRUE(FileExists(c.expected + "/" + kManifestName)) << c.name << ": " << install.output;
    // Uninstall must remove the folder chain it created, so the expected folder itself is gone
    // afterwards.
    EXPECT_EQ(setup_.Run({"uninstall", "--browser", c.browser}, c.environment).status, 0) << c.name;
    EXPECT_FALSE(FileExists(c.expected)) << c.name;
  }
}

// Browsers are found either by a program on `$PATH` (google-chrome-stable means Chrome,
// firefox-esr means Firefox) or by profile data left from an earlier run (Vivaldi's "Local State",
// LibreWolf's profiles.ini).
TEST_F(InstallTest, WithoutNamesOnlyTheBrowsersFoundAreSetUp) {
  setup_.AddProgram("google-chrome-stable");
  setup_.AddProgram("firefox-esr");
  // Run before, their programs not on $PATH.
  MakeFolders(setup_.config() + "/vivaldi");
  WriteFile(setup_.config() + "/vivaldi/Local State", "{}");
  MakeFolders(setup_.home() + "/.librewolf");
  WriteFile(setup_.home() + "/.librewolf/profiles.ini", "");

  const ToolRun install = setup_.Run(InstallArguments());
  EXPECT_EQ(install.status, 0) << install.errors;
  for (const Place& place : kPlaces) {
    const std::string name = place.browser;
    // Exactly the four found browsers get a manifest. Every other place in `kPlaces` must stay
    // absent.
    const bool found = name == "chrome" || name == "firefox" || name == "vivaldi" || name == "librewolf";
    EXPECT_EQ(FileExists(UserFile(place.user)), found) << name << ": " << install.output;
  }
  // Nothing was made for the browsers that are not there.
  EXPECT_FALSE(FileExists(setup_.home() + "/.waterfox"));
  EXPECT_FALSE(FileExists(setup_.config() + "/chromium"));

  // After uninstall, only the planted profile files, their folders and the sysroot folders that
  // were already there remain. Folders appear in the snapshot with a trailing '/'.
  EXPECT_EQ(setup_.Run({"uninstall"}).status, 0);
  EXPECT_EQ(setup_.Snapshot(), (std::vector<std::string>{"/home/.config/", "/home/.config/vivaldi/",
                                                          "/home/.config/vivaldi/Local State", "/home/.librewolf/",
                                                          "/home/.librewolf/profiles.ini", "/sysroot/etc/",
                                                          "/sysroot/etc/opt/", "/sysroot/usr/", "/sysroot/usr/lib/"}));
}

// In an empty tree, both per-user and machine-wide installs fail with "no browser found" and write
// nothing.
TEST_F(InstallTest, NoBrowserFoundWritesNothing) {
  const std::vector<std::string> before = setup_.Snapshot();
  for (const bool system : {false, true}) {
    const ToolRun install = setup_.Run(InstallArguments(system ? std::vector<std::string>{"--system"}
                                                               : std::vector<std::string>{}));
    EXPECT_EQ(install.status, 1) << install.output;
    EXPECT_NE(install.errors.find("no browser found"), std::string::npos) << install.errors;
    EXPECT_EQ(setup_.Snapshot(), before);
  }
}

// The default member values let cases without a launcher leave out the last two fields. A launcher
// is a link on `$PATH` to a script at `launcher_target`. A link into the snap tree or to a snap
// program counts as a Snap only, while a link to a native program counts as a native install
// beside the Snap.
TEST_F(InstallTest, SandboxedBrowsersAreToldApart) {
  struct {
    const char* name;
    std::vector<std::string> folders;  // below the tree's root
    std::vector<std::string> programs;
    const char* browser;
    int status;
    bool written;
    const char* says;
    // A program on $PATH that is a link to this script below the tree's
    // root, as the launchers of /snap/bin are.
    const char* launcher = nullptr;
    const char* launcher_target = nullptr;
  } const cases[] = {
      {"system_flatpak", {"sysroot/var/lib/flatpak/app/org.chromium.Chromium"}, {}, "chromium", 1, false,
       "a Flatpak (org.chromium.Chromium), which cannot start a host outside its sandbox"},
      {"user_flatpak", {"data/flatpak/app/com.brave.Browser"}, {}, "brave", 1, false, "a Flatpak (com.brave.Browser)"},
      {"snap", {"sysroot/snap/chromium"}, {}, "chromium", 1, false, "a Snap (chromium)"},
      {"flatpak_beside_native", {"sysroot/var/lib/flatpak/app/com.google.Chrome"}, {"google-chrome"}, "chrome", 0,
       true, "also installed as a Flatpak (com.google.Chrome)"},
      {"firefox_snap_through_the_portal", {"sysroot/snap/firefox"}, {}, "firefox", 0, true, "desktop portal"},
      {"snap_launcher_into_the_snap_tree", {"sysroot/snap/chromium"}, {}, "chromium", 1, false,
       "installed only as a Snap (chromium)", "chromium-browser", "sysroot/snap/bin/chromium"},
      {"snap_launcher_to_the_snap_program", {"sysroot/snap/chromium"}, {}, "chromium", 1, false,
       "installed only as a Snap (chromium)", "chromium", "sysroot/usr/bin/snap"},
      {"native_program_beside_a_snap", {"sysroot/snap/chromium"}, {}, "chromium", 0, true,
       "also installed as a Snap (chromium)", "chromium", "sysroot/opt/chromium/chrome"},
  };
  // A fresh tree per case, so the folders and links of one case never affect another.
  for (const auto& c : cases) {
    SetupTree tree;
    for (const std::string& folder : c.folders) MakeFolders(tree.tree().root() + "/" + folder);
    for (const std::string& program : c.programs) tree.AddProgram(program);
    if (c.launcher != nullptr) {
      const std::string target = tree.tree().root() + "/" + c.launcher_target;
      // Creates the parent folder of the link's target, found by cutting at the last '/'.
      MakeFolders(target.substr(0, target.rfind('/')));
      SetupTree::WriteScript(target, "exit 0\n");
      ASSERT_EQ(symlink(target.c_str(), (tree.bin() + "/" + c.launcher).c_str()), 0) << c.name;
    }
    const std::vector<std::string> before = tree.Snapshot();
    const ToolRun found = tree.Run(InstallArguments());
    EXPECT_EQ(found.status, c.status) << c.name << ": " << found.output << found.errors;
    EXPECT_NE((found.output + found.errors).find(c.says), std::string::npos) << c.name << ": " << found.output;
    // `written` is judged only by whether the snapshot changed at all.
    EXPECT_EQ(tree.Snapshot() != before, c.written) << c.name;

    // Named, a browser that only runs sandboxed still gets no manifest.
    const ToolRun named = tree.Run(InstallArguments({"--browser", c.browser}));
    // When the browser is named, the status must match unnamed detection. A sandbox-only browser
    // is still refused and nothing is written.
    EXPECT_EQ(named.status, c.status) << c.name << ": " << named.errors;
    if (!c.written) {
      EXPECT_EQ(tree.Snapshot(), before) << c.name;
    }
  }
}

// An XDG-style Firefox profile already exists under ~/.config/mozilla. Per-user install must
// refuse to create ~/.mozilla, whether the browser is named or not. Only the machine-wide install
// goes through, and it still leaves ~/.mozilla absent.
TEST_F(InstallTest, NeverCreatesTheFolderThatWouldHideFirefoxsXdgProfile) {
  setup_.AddProgram("firefox");
  MakeFolders(setup_.config() + "/mozilla/firefox/abcd.default-release");
  const std::vector<std::string> before = setup_.Snapshot();
  for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--browser", "firefox"}}) {
    const ToolRun install = setup_.Run(InstallArguments(more));
    EXPECT_EQ(install.status, 1) << install.output;
    EXPECT_NE(install.errors.find("new, empty profile"), std::string::npos) << install.errors;
    EXPECT_EQ(setup_.Snapshot(), before);
  }
  // Machine-wide is the way out.
  EXPECT_EQ(setup_.Run(InstallArguments({"--system", "--browser", "firefox"})).status, 0);
  EXPECT_FALSE(FileExists(setup_.home() + "/.mozilla"));
}

// Status 2 means the command line itself is wrong: a malformed ID, a relative host, an unknown
// option or browser, or a missing value. Status 1 means the arguments parse but the request cannot
// be met, such as a missing or non-executable host, or a named Firefox browser with no add-on ID.
// In every case the snapshot is unchanged.
TEST_F(InstallTest, RefusesBadInputAndWritesNothing) {
  setup_.AddProgram("chromium");
  setup_.AddProgram("firefox");
  const std::string not_executable = setup_.tree().root() + "/plain-file";
  WriteFile(not_executable, "");
  const std::vector<std::string> before = setup_.Snapshot();
  struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* says;
  } const cases[] = {
      {"short_chrome_id", {"install", "--host", ZQ_HOST_PATH, "--chrome-extension", "abcdefghijklmnop"}, 2,
       "not a Chromium extension ID"},
      {"chrome_id_with_q", {"install", "--host", ZQ_HOST_PATH, "--chrome-extension", "qbcdefghijklmnopabcdefghijklmnop"},
       2, "not a Chromium extension ID"},
      {"chrome_origin_for_id",
       {"install", "--host", ZQ_HOST_PATH, "--chrome-extension", "chrome-extension://abcdefghijklmnopabcdefghijklmnop/"},
       2, "not a Chromium extension ID"},
      {"firefox_id_without_at", {"install", "--host", ZQ_HOST_PATH, "--firefox-addon", "zq.quorrel.example"}, 2,
       "not a Firefox add-on ID"},
      {"firefox_id_with_quote", {"install", "--host", ZQ_HOST_PATH, "--firefox-addon", "a\"b@c"}, 2,
       "not a Firefox add-on ID"},
      {"relative_host", {"install", "--host", "build/zq_ext_chrome", "--chrome-extension", kChromeId}, 2,
       "absolute path"},
      {"missing_host", {"install", "--host", "/nonexistent/zq_ext_chrome", "--chrome-extension", kChromeId}, 1,
       "no executable host"},
      {"host_not_executable", {"install", "--host", not_executable, "--chrome-extension", kChromeId}, 1,
       "no executable host"},
      {"no_ids", {"install", "--host", ZQ_HOST_PATH}, 2, "no extension to allow"},
      {"unknown_browser", {"install", "--host", ZQ_HOST_PATH, "--chrome-extension", kChromeId, "--browser", "mosaic"},
       2, "no browser \"mosaic\""},
      {"option_without_value", {"install", "--host", ZQ_HOST_PATH, "--chrome-extension"}, 2, "needs a value"},
      {"unknown_option", {"install", "--user"}, 2, "unknown option"},
      {"install_option_to_uninstall", {"uninstall", "--host", ZQ_HOST_PATH}, 2, "unknown option"},
      {"system_option_to_check", {"check", "--system"}, 2, "unknown option"},
      {"named_without_its_ids", {"install", "--host", ZQ_HOST_PATH, "--chrome-extension", kChromeId, "--browser",
                                 "chromium", "--browser", "firefox"},
       1, "no Firefox add-on ID"},
  };
  for (const auto& c : cases) {
    const ToolRun run = setup_.Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.name << ": " << run.errors;
    EXPECT_EQ(setup_.Snapshot(), before) << c.name;
  }
}

// What users of command-line programs expect: usage on stdout, or the
// version, and success; an unknown command is still refused.
TEST_F(InstallTest, AnswersHelpAndVersion) {
  struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* prints;  // on stdout, or on stderr when refused
  } const cases[] = {
      {"help", {"--help"}, 0, "usage: zq_ext_chrome_setup COMMAND [ARGUMENTS...]\ncommands:\n  install "},
      {"h", {"-h"}, 0, "usage: zq_ext_chrome_setup COMMAND [ARGUMENTS...]\ncommands:\n  install "},
      {"version", {"--version"}, 0, "zq_ext_chrome_setup 1.0.0.7\n"},
      {"unknown", {"--helpme"}, 2, "no command \"--helpme\""},
      {"none", {}, 2, "usage: zq_ext_chrome_setup COMMAND"},
  };
  for (const auto& c : cases) {
    const ToolRun run = setup_.Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.name;
    // On success the text is looked for on stdout, and on refusal on stderr.
    EXPECT_NE((c.status == 0 ? run.output : run.errors).find(c.prints), std::string::npos)
        << c.name << ": " << run.output << run.errors;
    if (c.status == 0) {
      // A successful help or version run writes nothing to stderr.
      EXPECT_EQ(run.errors, "") << c.name;
    }
  }
}

// A plain file sits where Chromium's machine-wide folder must go. The install for three browsers
// fails on it, and any folders or manifests already made for the others must be taken back out.
TEST_F(InstallTest, AFolderItCannotWriteLeavesEverythingAsItWas) {
  // A file where a folder must go fails even for root.
  MakeFolders(setup_.sysroot() + "/etc/chromium");
  WriteFile(setup_.sysroot() + "/etc/chromium/native-messaging-hosts", "in the way");
  const std::vector<std::string> before = setup_.Snapshot();
  const ToolRun install = setup_.Run(
      InstallArguments({"--system", "--browser", "chrome", "--browser", "firefox", "--browser", "chromium"}));
  EXPECT_EQ(install.status, 1);
  EXPECT_NE(install.errors.find("etc/chromium/native-messaging-hosts"), std::string::npos) << install.errors;
  EXPECT_NE(install.errors.find("nothing was written"), std::string::npos) << install.errors;
  EXPECT_EQ(setup_.Snapshot(), before) << "the folders and files made before the failure are gone again";
}

// Three ways a manifest can be not install's own: a file someone else wrote, install's own file
// edited by hand, and a link. Install refuses or leaves them, and uninstall never removes them.
TEST_F(InstallTest, LeavesFilesItDidNotWrite) {
  const std::string folder = setup_.config() + "/chromium/NativeMessagingHosts";
  const std::string file = folder + "/" + kManifestName;
  MakeFolders(folder);
  // A well-formed manifest with the right name that install did not write.
  const std::string persons = R"({"name": "com.quorrel.zq_ext_chrome", "description": "mine", "path": "/opt/zq",)"
                              R"( "type": "stdio", "allowed_origins": []})";
  WriteFile(file, persons);

  const ToolRun install = setup_.Run(InstallArguments({"--browser", "chromium"}));
  EXPECT_EQ(install.status, 1);
  EXPECT_NE(install.errors.find("was not written by zq_ext_chrome_setup"), std::string::npos) << install.errors;
  // Neither install nor uninstall changes it, and uninstall still exits 0.
  EXPECT_EQ(ReadFile(file), persons);
  EXPECT_EQ(setup_.Run({"uninstall", "--browser", "chromium"}).status, 0);
  EXPECT_EQ(ReadFile(file), persons);

  // Its own file, changed by hand since, is no longer its own.
  std::filesystem::remove(file);
  ASSERT_EQ(setup_.Run(InstallArguments({"--browser", "chromium"})).status, 0);
  std::string edited = ReadFile(file).value_or("");
  edited.insert(edited.find(kChromeId), std::string(kOtherChromeId) + "/\",\n    \"chrome-extension://");
  WriteFile(file, edited);
  // With no browser named, uninstall still exits 0 and reports the edited file as left alone.
  const ToolRun uninstall = setup_.Run({"uninstall"});
  EXPECT_EQ(uninstall.status, 0);
  EXPECT_NE(uninstall.output.find("left as it is"), std::string::npos) << uninstall.output;
  EXPECT_EQ(ReadFile(file), edited);

  // A link, as a package may place, is never removed; one whose target reads
  // as install would write it counts as set up.
  std::filesystem::remove(file);
  const std::string target = setup_.tree().root() + "/packaged.json";
  ASSERT_EQ(setup_.Run(InstallArguments({"--browser", "chromium"})).status, 0);
  // Moves install's own manifest elsewhere and links to it. Install reads the target, sees what it
  // would write, and says "already set up".
  std::filesystem::rename(file, target);
  ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
  const ToolRun over_link = setup_.Run(InstallArguments({"--browser", "chromium"}));
  EXPECT_EQ(over_link.status, 0) << over_link.errors;
  EXPECT_NE(over_link.output.find("already set up"), std::string::npos) << over_link.output;
  EXPECT_EQ(setup_.Run({"uninstall", "--browser", "chromium"}).status, 0);
  // Uninstall leaves the link in place.
  EXPECT_TRUE(std::filesystem::is_symlink(file));
}

// A re-install with a different extension ID replaces install's own manifest. The new origin is
// the only one, not added to the old.
TEST_F(InstallTest, ReplacesItsOwnManifestWithNewIds) {
  ASSERT_EQ(setup_.Run(InstallArguments({"--browser", "edge"})).status, 0);
  const ToolRun again = setup_.Run(
      {"install", "--host", ZQ_HOST_PATH, "--chrome-extension", kOtherChromeId, "--browser", "edge"});
  EXPECT_EQ(again.status, 0) << again.errors;
  const Json::Value manifest = ParseJson(ReadFile(UserFile(".config/microsoft-edge/NativeMessagingHosts")).value_or(""));
  EXPECT_EQ(manifest["allowed_origins"][0], std::string("chrome-extension://") + kOtherChromeId + "/");
  EXPECT_EQ(manifest["allowed_origins"].size(), 1u);
}

// Chrome and Brave share etc/opt/chrome. Removing Brave's manifest removes the shared file, so
// uninstall names Google Chrome as also affected, and the now-empty folder is gone too.
TEST_F(InstallTest, SharedMachineWideFolderIsWrittenOnceAndNamedOnRemoval) {
  ASSERT_EQ(setup_.Run(InstallArguments({"--system", "--browser", "chrome", "--browser", "brave"})).status, 0);
  const ToolRun uninstall = setup_.Run({"uninstall", "--system", "--browser", "brave"});
  EXPECT_EQ(uninstall.status, 0);
  EXPECT_NE(uninstall.output.find("Google Chrome"), std::string::npos) << uninstall.output;
  EXPECT_FALSE(FileExists(setup_.sysroot() + "/etc/opt/chrome"));
}

// Needs root to chown. Under sudo, a home owned by another user is refused and nothing is written.
// Once the home belongs to root, install goes ahead and says it set up root's browsers.
TEST_F(InstallTest, RefusesAHomeThatBelongsToAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the home away";
  setup_.AddProgram("chromium");
  ASSERT_EQ(chown(setup_.home().c_str(), 65534, 65534), 0);
  const std::vector<std::string> before = setup_.Snapshot();
  const ToolRun install = setup_.Run(InstallArguments(), {"SUDO_USER=somebody"});
  EXPECT_EQ(install.status, 1);
  EXPECT_NE(install.errors.find("belongs to user 65534"), std::string::npos) << install.errors;
  EXPECT_EQ(setup_.Snapshot(), before);

  ASSERT_EQ(chown(setup_.home().c_str(), 0, 0), 0);
  const ToolRun as_root = setup_.Run(InstallArguments(), {"SUDO_USER=somebody"});
  EXPECT_EQ(as_root.status, 0) << as_root.errors;
  EXPECT_NE(as_root.output.find("root's browsers"), std::string::npos) << as_root.output;
}

// A copied setup program finds the host named zq_ext_chrome and a .defaults file in its own
// folder. The defaults file tolerates comments, blank lines and spaces around '=' and at line
// ends.
TEST_F(InstallTest, TakesIdsAndHostFromBesideTheProgram) {
  // A copy of the setup program in a folder of its own, as a package lays it
  // out: the host and the defaults file beside it.
  const std::string folder = setup_.tree().root() + "/lib";
  MakeFolders(folder);
  const std::string program = folder + "/zq_ext_chrome_setup";
  std::filesystem::copy_file(ZQ_SETUP_TOOL_PATH, program);
  SetupTree::WriteScript(folder + "/zq_ext_chrome", "exit 0\n");
  const std::string defaults = folder + "/zq_ext_chrome.defaults";
  WriteFile(defaults, std::string("# set by the packager\n\nchrome-extension = ") + kChromeId +
                          "\n  firefox-addon=" + kFirefoxId + "  \n");

  // The third argument to `Run` runs the copied program instead of the built one.
  ASSERT_EQ(setup_.Run({"install", "--browser", "vivaldi", "--browser", "waterfox"}, {}, program).status, 0);
  const Json::Value chromium = ParseJson(ReadFile(UserFile(".config/vivaldi/NativeMessagingHosts")).value_or(""));
  EXPECT_EQ(chromium["path"], folder + "/zq_ext_chrome");
  EXPECT_EQ(chromium["allowed_origins"][0], std::string("chrome-extension://") + kChromeId + "/");
  const Json::Value gecko = ParseJson(ReadFile(UserFile(".waterfox/native-messaging-hosts")).value_or(""));
  EXPECT_EQ(gecko["allowed_extensions"][0], kFirefoxId);

  // The command line wins over the file.
  ASSERT_EQ(setup_.Run({"install", "--browser", "vivaldi", "--chrome-extension", kOtherChromeId}, {}, program).status,
            0);
  EXPECT_EQ(ParseJson(ReadFile(UserFile(".config/vivaldi/NativeMessagingHosts")).value_or(""))["allowed_origins"][0],
            std::string("chrome-extension://") + kOtherChromeId + "/");

  // An invalid ID in the defaults file fails and names the line.
  WriteFile(defaults, "chrome-extension = not-an-id\n");
  const ToolRun bad = setup_.Run({"install", "--browser", "opera"}, {}, program);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.errors.find("line 1"), std::string::npos) << bad.errors;
  // An unknown key also fails, and no Opera folder is left behind.
  WriteFile(defaults, "extension = " + std::string(kChromeId) + "\n");
  EXPECT_EQ(setup_.Run({"install", "--browser", "opera"}, {}, program).status, 1);
  EXPECT_FALSE(FileExists(setup_.config() + "/opera"));

  // Without the host beside the program, and with no `--host` given, install fails and asks for
  // `--host PATH`.
  std::filesystem::remove(folder + "/zq_ext_chrome");
  const ToolRun no_host = setup_.Run({"install", "--browser", "opera", "--chrome-extension", kChromeId}, {}, program);
  EXPECT_EQ(no_host.status, 1);
  EXPECT_NE(no_host.errors.find("--host PATH"), std::string::npos) << no_host.errors;
}

}  // namespace
}  // namespace zq
