// install, uninstall and check over registrations and files in memory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/memory/memory_platform.h"
#include "setup/check_command.h"
#include "setup/install_command.h"
#include "setup/setup_main.h"
#include "setup/memory/memory_host_registrations.h"

namespace zq {
namespace {

// Thirty-two lower-case letters from a to p, the shape of a Chromium extension ID; one case maps
// each letter to its capital.
constexpr char kChromeId[] = "abcdefghijklmnopabcdefghijklmnop";
constexpr char kFirefoxId[] = "zq@quorrel.example";
// The only host MemoryProbe can start by default; the fixture also puts a file at this path.
constexpr char kHost[] = "/opt/zq/zq_ext_chrome";
// The manifest paths the tests expect install to write: in the host's folder, one per browser
// family.
constexpr char kChromiumManifest[] = "/opt/zq/com.quorrel.zq_ext_chrome.chromium.json";
constexpr char kFirefoxManifest[] = "/opt/zq/com.quorrel.zq_ext_chrome.firefox.json";

// Answers for the hosts it knows, as a host of version 1.0.0.7.
class MemoryProbe : public HostProbe {
 public:
  // The timeout is ignored; the arguments are recorded before the host is looked up, so they are
  // kept even when the answer is a failure.
  HostAnswer Ask(const std::string& host, const std::vector<std::string>& arguments, int) override {
    asked_with = arguments;
    if (!hosts.count(host)) return {false, "the host could not be started"};
    return {true, "1.0.0.7"};
  }
  std::set<std::string> hosts = {kHost};
  std::vector<std::string> asked_with;  // the arguments of the last question
};

// What one command returned, with everything it printed on stdout and on stderr.
struct CommandRun {
  int status;
  std::string output;
  std::string errors;
};

class CommandsTest : public testing::Test {
 protected:
  // Gives the in-memory system /opt/zq holding the host file, and places the setup program's own
  // path in that same folder.
  CommandsTest() {
    memory_.files.AddFolder("/opt");
    memory_.files.AddFolder("/opt/zq");
    memory_.files.contents()[kHost] = "a host";
    memory_.processes.executable = "/opt/zq/zq_ext_chrome_setup";
  }

  CommandRun Run(int (*command)(SetupSystem&, const std::vector<std::string>&),
                 const std::vector<std::string>& arguments) {
    // Both streams are captured for the whole call, so a command's output never reaches the test
    // log and each run sees only its own lines.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = command(system_, arguments);
    const std::string output = testing::internal::GetCapturedStdout();
    return {status, output, testing::internal::GetCapturedStderr()};
  }
  // Installs for both families with the fixed IDs, with any extra arguments appended after them.
  CommandRun Install(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"--chrome-extension", kChromeId, "--firefox-addon", kFirefoxId};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return Run(RunInstallCommand, arguments);
  }
  // Returns a copy, so a test can keep a snapshot and compare it after later commands.
  std::map<std::string, std::string> Files() { return memory_.files.contents(); }

  MemoryPlatform memory_;
  // The registrations share the memory file system and folder maker, so the manifests they name
  // are the very files the commands write.
  MemoryHostRegistrations registrations_{memory_.files, memory_.folder_maker};
  MemoryProbe probe_;
  // Members are built in declaration order, so memory_, registrations_ and probe_ already exist
  // when system_ takes references to them.
  SetupSystem system_{memory_.platform, registrations_, probe_, false, {}, {}};
};

TEST_F(CommandsTest, InstallsTheBrowsersFoundAndUninstallLeavesNothing) {
  // Only these two browsers appear installed, so install registers just them and lists every other
  // browser as not found.
  registrations_.installed = {"chrome", "firefox"};
  const auto before = Files();
  const CommandRun install = Install();
  ASSERT_EQ(install.status, 0) << install.errors;
  // A plain install registers per-user keys, one for Chrome and one for Firefox, each naming its
  // family's manifest.
  EXPECT_EQ(registrations_.entries, (std::map<std::string, std::string>{{"user\\Google\\Chrome", kChromiumManifest},
                                                                         {"user\\Mozilla", kFirefoxManifest}}));
  EXPECT_NE(install.output.find(std::string("Google Chrome: user\\Google\\Chrome = ") + kChromiumManifest + "\n"),
            std::string::npos)
      << install.output;
  EXPECT_NE(install.output.find("Not found: chrome-beta, chrome-unstable, chromium, brave, edge, vivaldi, opera, "
                                "librewolf, waterfox.\nHost: /opt/zq/zq_ext_chrome\n"),
            std::string::npos)
      << install.output;
  EXPECT_EQ(Files().at(kChromiumManifest), ManifestText(BrowserFamily::kChromium, kHost, {kChromeId}));

  const CommandRun uninstall = Run(RunUninstallCommand, {});
  EXPECT_EQ(uninstall.status, 0) << uninstall.errors;
  EXPECT_TRUE(registrations_.entries.empty());
  // After uninstall the file contents match the snapshot taken before install, so every manifest
  // install wrote is gone.
  EXPECT_EQ(Files(), before);
  EXPECT_NE(uninstall.output.find(std::string("Removed ") + kFirefoxManifest), std::string::npos) << uninstall.output;
}

TEST_F(CommandsTest, InstallWritesAllOrNothing) {
  registrations_.installed = {"chrome", "firefox"};
  // The Firefox key refuses the write, so the Chrome registration and both manifests must be
  // undone, leaving no entries and the files as before.
  registrations_.refused = {"user\\Mozilla"};
  const auto before = Files();
  const CommandRun install = Install();
  EXPECT_EQ(install.status, 1);
  EXPECT_EQ(install.errors, "zq_ext_chrome_setup: cannot write user\\Mozilla\nzq_ext_chrome_setup: nothing was written\n");
  EXPECT_TRUE(registrations_.entries.empty());
  EXPECT_EQ(Files(), before);
}

// A write can fail before its new text is in place, or after (its folder
// could not be synced): either way the install fails and every manifest
// holds its old text again.
TEST_F(CommandsTest, AnInstallWhoseWriteFailsPutsTheOldManifestsBack) {
  registrations_.installed = {"chrome", "firefox"};
  // A first install leaves good manifests and keys; each case then tries an install with other IDs
  // that must fail and restore exactly these.
  ASSERT_EQ(Install().status, 0);
  const auto before = Files();
  const auto entries = registrations_.entries;
  // Each case names, through a pointer to a member of MemoryFiles, which fault set to fill, and
  // which manifest the fault hits.
  struct {
    const char* name;
    std::set<std::string> MemoryFiles::*fault;
    const char* manifest;
  } const cases[] = {
      {"chromium_fails", &MemoryFiles::failing_writes, kChromiumManifest},
      {"firefox_fails", &MemoryFiles::failing_writes, kFirefoxManifest},
      {"chromium_unsynced", &MemoryFiles::unsynced_writes, kChromiumManifest},
      {"firefox_unsynced", &MemoryFiles::unsynced_writes, kFirefoxManifest},
  };
  for (const auto& c : cases) {
    (memory_.files.*c.fault) = {c.manifest};
    const CommandRun install = Run(RunInstallCommand, {"--chrome-extension", "bcdefghijklmnopabcdefghijklmnopa",
                                                       "--firefox-addon", "other@quorrel.example"});
    (memory_.files.*c.fault).clear();
    EXPECT_EQ(install.status, 1) << c.name;
    // The expected message holds ": sync" after the manifest's path for both kinds of fault.
    EXPECT_NE(install.errors.find(std::string("cannot write ") + c.manifest + ": sync"), std::string::npos)
        << c.name << ": " << install.errors;
    EXPECT_NE(install.errors.find("nothing was written"), std::string::npos) << c.name << ": " << install.errors;
    EXPECT_EQ(Files(), before) << c.name;
    EXPECT_EQ(registrations_.entries, entries) << c.name;
  }
}

TEST_F(CommandsTest, LeavesARegistrationOfAnotherAlone) {
  // A manifest with the host's name but another description, path and add-on, which install did
  // not write.
  const std::string foreign = R"({"name": "com.quorrel.zq_ext_chrome", "description": "other", "path": "/x",)"
                              R"( "type": "stdio", "allowed_extensions": ["a@b.c"]})";
  memory_.files.contents()["/opt/foreign.json"] = foreign;
  registrations_.entries["user\\Mozilla"] = "/opt/foreign.json";
  registrations_.installed = {"chrome", "firefox"};
  const CommandRun install = Install();
  EXPECT_EQ(install.status, 1);
  EXPECT_NE(install.errors.find("Firefox: user\\Mozilla names /opt/foreign.json, which zq_ext_chrome_setup did not "
                                "write: left as it is"),
            std::string::npos)
      << install.errors;
  // Only the foreign Firefox key remains, so Chrome's key was not written either: install writes
  // all or nothing.
  EXPECT_EQ(registrations_.entries.size(), 1u) << "nothing else was written either";

  const CommandRun uninstall = Run(RunUninstallCommand, {});
  // Uninstall succeeds but leaves both the foreign key and its file exactly as they were.
  EXPECT_EQ(uninstall.status, 0);
  EXPECT_NE(uninstall.output.find("which zq_ext_chrome_setup did not write (or was changed since): left as it is"),
            std::string::npos)
      << uninstall.output;
  EXPECT_EQ(registrations_.entries.at("user\\Mozilla"), "/opt/foreign.json");
  EXPECT_EQ(Files().at("/opt/foreign.json"), foreign);
}

TEST_F(CommandsTest, AManifestStaysWhileARegistrationNamesIt) {
  // Chrome and Edge share the Chromium manifest, so uninstalling Edge alone must keep the file
  // while Chrome's key still names it.
  ASSERT_EQ(Install({"--browser", "chrome", "--browser", "edge"}).status, 0);
  const CommandRun uninstall = Run(RunUninstallCommand, {"--browser", "edge"});
  EXPECT_EQ(uninstall.status, 0);
  EXPECT_NE(uninstall.output.find(std::string("Kept ") + kChromiumManifest + ": user\\Google\\Chrome still names it"),
            std::string::npos)
      << uninstall.output;
  EXPECT_EQ(Files().count(kChromiumManifest), 1u);
}

TEST_F(CommandsTest, CheckFollowsTheBrowsersLookup) {
  registrations_.installed = {"chrome"};
  // A machine-wide install for Chrome only, which check must then find through the machine key.
  ASSERT_EQ(Install({"--system", "--browser", "chrome"}).status, 0);
  const CommandRun works = Run(RunCheckCommand, {"--browser", "chrome"});
  EXPECT_EQ(works.status, 0) << works.output;
  EXPECT_NE(works.output.find("ok    the host answered \"GetQuorrelInfo\": version 1.0.0.7"), std::string::npos)
      << works.output;
  EXPECT_NE(works.output.find("Result: the host works with Google Chrome."), std::string::npos) << works.output;

  // A per-user key naming a file that does not exist is read before the machine-wide key, so the
  // check fails although the machine install is good.
  registrations_.entries["user\\Google\\Chrome"] = "/opt/gone.json";
  const CommandRun hidden = Run(RunCheckCommand, {"--browser", "chrome"});
  EXPECT_EQ(hidden.status, 1) << hidden.output;
  EXPECT_NE(hidden.output.find("FAIL  user\\Google\\Chrome names the manifest /opt/gone.json, which does not exist"),
            std::string::npos)
      << hidden.output;
  EXPECT_NE(hidden.output.find("FAIL  the per-user user\\Google\\Chrome fails and hides the machine-wide "
                               "machine\\Google\\Chrome"),
            std::string::npos)
      << hidden.output;
}

// Every form of an allowed origin (Chromium) or add-on (Gecko) that a
// browser takes, and those it refuses, in a per-user registration.
TEST_F(CommandsTest, CheckTakesTheOriginsTheBrowserTakes) {
  const std::string id = kChromeId;
  const std::string origin = "chrome-extension://" + id;
  std::string upper = id;
  // Subtracting 'a' and adding 'A' gives capitals only because the ID holds only lower-case
  // letters.
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  // Each case gives the browser, the allow-list's entries, the exit status check must return and a
  // piece of text its output must hold.
  struct {
    const char* name;
    const char* browser;
    std::string list;  // the allow-list's entries, as JSON
    int status;
    const char* says;
  } const cases[] = {
      {"with_slash", "chrome", "\"" + origin + "/\"", 0, "ok    allowed extensions: abcdefghijklmnopabcdefghijklmnop"},
      {"with_star", "chrome", "\"" + origin + "/*\"", 0, "ok    allowed extensions: abcdefghijklmnopabcdefghijklmnop"},
      {"with_a_path", "chrome", "\"" + origin + "/main.html\"", 0, "ok    allowed extensions: "},
      {"upper_case_id", "chrome", "\"chrome-extension://" + upper + "/\"", 0,
       "ok    allowed extensions: abcdefghijklmnopabcdefghijklmnop"},
      {"star_beside_slash", "chrome", "\"" + origin + "/*\", \"chrome-extension://ponmlkjihgfedcbaponmlkjihgfedcba/\"",
       0, "ok    allowed extensions: abcdefghijklmnopabcdefghijklmnop, ponmlkjihgfedcbaponmlkjihgfedcba"},
      {"without_slash", "chrome", "\"" + origin + "\"", 1, "which is not chrome-extension://ID/"},
      {"one_bad_among_good", "chrome", "\"" + origin + "/\", \"" + origin + "\"", 1,
       "one such entry makes the browser refuse the whole manifest"},
      {"any_extension", "chrome", "\"chrome-extension://*/\"", 1, "which is not chrome-extension://ID/"},
      {"all_urls", "chrome", "\"<all_urls>\"", 1, "which is not chrome-extension://ID/"},
      {"bare_id", "chrome", "\"" + id + "\"", 1, "which is not chrome-extension://ID/"},
      {"other_scheme", "chrome", "\"https://" + id + "/\"", 1, "which is not chrome-extension://ID/"},
      {"with_a_port", "chrome", "\"" + origin + ":80/\"", 1, "which is not chrome-extension://ID/"},
      {"empty_list", "chrome", "", 1, "\"allowed_origins\" allows no extension"},
      {"add_on", "firefox", std::string("\"") + kFirefoxId + "\"", 0, "ok    allowed add-ons: zq@quorrel.example"},
      {"origin_for_an_add_on", "firefox", "\"" + origin + "/\"", 1, "which is not an add-on ID"},
  };
  registrations_.installed = {"chrome", "firefox"};
  for (const auto& c : cases) {
    const bool chromium = std::string(c.browser) == "chrome";
    const std::string manifest = chromium ? kChromiumManifest : kFirefoxManifest;
    // The manifest is written directly, not by install, so the list can take any form; its other
    // fields are always valid, so only the list decides each result.
    memory_.files.contents()[manifest] =
        std::string(R"({"name": "com.quorrel.zq_ext_chrome", "description": "d", "type": "stdio", "path": ")") +
        kHost + "\", \"" + (chromium ? "allowed_origins" : "allowed_extensions") + "\": [" + c.list + "]}";
    // The registrations are replaced in each case, so only this browser's per-user key exists and
    // no earlier case can make it pass.
    registrations_.entries = {{chromium ? "user\\Google\\Chrome" : "user\\Mozilla", manifest}};
    // Cleared so a passing case cannot be judged by the arguments of an earlier case.
    probe_.asked_with.clear();
    const CommandRun run = Run(RunCheckCommand, {"--browser", c.browser});
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
    if (c.status == 0 && chromium) {
      // Whatever form the list used, a passing Chromium check starts the host with the origin
      // ending in one slash and no path, as BrowserArguments builds it.
      EXPECT_EQ(probe_.asked_with, std::vector<std::string>{origin + "/"}) << c.name << ": as the browser starts it";
    }
  }
}

// A browser found only in a sandbox that cannot start the host reads none
// of the registrations outside it, even good ones left from before.
TEST_F(CommandsTest, CheckFailsABrowserThatRunsOnlyInASandbox) {
  registrations_.installed = {"chromium", "firefox"};
  ASSERT_EQ(Install({"--browser", "chromium", "--browser", "firefox"}).status, 0);
  // With the normal installs cleared, each browser is found only through its sandboxed entry,
  // while the good registrations from the install remain.
  registrations_.installed.clear();
  struct {
    const char* browser;
    const char* sandbox;
    int status;
    const char* says;
  } const cases[] = {
      {"chromium", "a Flatpak (org.chromium.Chromium)", 1,
       "FAIL  installed as a Flatpak (org.chromium.Chromium), which cannot start a host outside its sandbox"},
      {"chromium", "a Snap (chromium)", 1, "FAIL  installed as a Snap (chromium)"},
      {"firefox", "a Snap (firefox)", 0, "note  installed as a Snap (firefox): it reaches the host only through"},
      {"firefox", "a Flatpak (org.mozilla.firefox)", 1, "FAIL  installed as a Flatpak (org.mozilla.firefox)"},
  };
  for (const auto& c : cases) {
    // Each case finds exactly one browser, in the sandbox named.
    registrations_.sandboxed = {{c.browser, c.sandbox}};
    const CommandRun run = Run(RunCheckCommand, {});
    // Firefox as a Snap gives only a note and status 0; every other sandbox fails the browser, and
    // with it the whole check.
    EXPECT_EQ(run.status, c.status) << c.sandbox << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.sandbox << ": " << run.output;
    EXPECT_NE(run.output.find(c.status == 0 ? "Result: the host works with" : "Result: no browser can start the host."),
              std::string::npos)
        << c.sandbox << ": " << run.output;
  }
}

// A place whose way another user could change is neither written, nor
// removed, nor trusted by check, whatever it holds.
TEST_F(CommandsTest, APlaceOthersCouldChangeIsLeftAndFailsTheCheck) {
  registrations_.installed = {"chrome"};
  ASSERT_EQ(Install({"--browser", "chrome"}).status, 0);
  const auto before = Files();
  const auto entries = registrations_.entries;
  // Maps the registration key to the reason it is distrusted, which every command must repeat in
  // its message.
  registrations_.distrusted = {{"user\\Google\\Chrome", "/x is a link of user 65534"}};

  // Install, check and uninstall must each refuse the distrusted key, and the files and keys must
  // stay as the first install left them.
  const CommandRun install = Run(RunInstallCommand, {"--chrome-extension", "ponmlkjihgfedcbaponmlkjihgfedcba"});
  EXPECT_EQ(install.status, 1);
  EXPECT_NE(install.errors.find("Google Chrome: /x is a link of user 65534: not written"), std::string::npos)
      << install.errors;
  const CommandRun check = Run(RunCheckCommand, {});
  EXPECT_EQ(check.status, 1) << check.output;
  EXPECT_NE(check.output.find("FAIL  /x is a link of user 65534, so what the browser reads at user\\Google\\Chrome "
                              "is not this user's to trust"),
            std::string::npos)
      << check.output;
  const CommandRun uninstall = Run(RunUninstallCommand, {});
  EXPECT_EQ(uninstall.status, 1);
  EXPECT_NE(uninstall.errors.find("Google Chrome: /x is a link of user 65534: left as it is"), std::string::npos)
      << uninstall.errors;
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(registrations_.entries, entries);
}

// "agent" exists only where the system gives it a command to run.
TEST_F(CommandsTest, TheAgentCommandIsOfferedOnlyWhereTheSystemHasOne) {
  // The lambda captures nothing, so it converts to the plain function pointer that Run takes.
  const auto usage = [this](const std::vector<std::string>& arguments) {
    return Run([](SetupSystem& system, const std::vector<std::string>& a) { return SetupMain(system, a); }, arguments);
  };
  // With no agent set, the help leaves out "agent" and "agent check" is bad usage with status 2.
  EXPECT_EQ(usage({"--help"}).output.find("agent install"), std::string::npos);
  EXPECT_EQ(usage({"agent", "check"}).status, 2);
  std::vector<std::string> given;
  // Once an agent is set, "agent" hands the arguments after it to this function and returns its
  // status, 7 here.
  system_.agent = [&given](const std::vector<std::string>& arguments) {
    given = arguments;
    return 7;
  };
  EXPECT_NE(usage({"--help"}).output.find("agent install [--system] [--agent PATH] [--force]"), std::string::npos);
  EXPECT_EQ(usage({"agent", "check", "--system"}).status, 7);
  EXPECT_EQ(given, (std::vector<std::string>{"check", "--system"}));
}

}  // namespace
}  // namespace zq
