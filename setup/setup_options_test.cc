/*
 * Tests the setup program's option handling: ParseSetupOptions, which turns a command's arguments
 * into SetupOptions from a mask of allowed option groups and a path style; IsAbsolutePath under
 * POSIX and Windows rules; ApplyDefaultsFile, which fills Chromium and Firefox IDs from a "key =
 * value" file; and CompleteInstallOptions, which checks the host and the IDs an install needs. The
 * defaults-file tests run against MemoryFiles, an in-memory file tree, so each case writes or
 * erases the file at path_ before its call. Most refusal cases match only a fragment of the
 * message, so a message can grow without breaking them.
 */
#include "setup/setup_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

// A well-formed Chromium extension ID: 32 letters, each from a to p, as the refusal message below
// spells out.
constexpr char kChromeId[] = "abcdefghijklmnopabcdefghijklmnop";
// A second valid ID, distinct from kChromeId, so the tests can tell de-duplication from ordering
// and see a command-line ID keep the file's out.
constexpr char kOtherChromeId[] = "ponmlkjihgfedcbaponmlkjihgfedcba";
// A Firefox add-on ID in the name@domain form; the braced GUID form is tested on its own.
constexpr char kFirefoxId[] = "zq@quorrel.example";
// The option groups an install takes; the agent group is left out, so --agent is refused as
// unknown under this mask.
constexpr int kAll = kBrowserOption | kSystemOption | kInstallOptions;

// Turns the parsed browser pointers into their names, in the order the parser kept them, so they
// compare with plain strings.
std::vector<std::string> NamesOf(const std::vector<const Browser*>& browsers) {
  std::vector<std::string> names;
  for (const Browser* browser : browsers) names.push_back(browser->name);
  return names;
}

// Repeats are folded: the same --host twice is accepted, and repeated IDs and browsers are kept
// once, in the order first given.
TEST(ParseSetupOptionsTest, TakesWhatEachCommandAllows) {
  struct {
    const char* name;
    std::vector<std::string> arguments;
    // Picks the absolute-path rules --host must meet; only windows_host uses the Windows style.
    PathStyle style;
    bool system;
    std::string host;
    std::vector<std::string> chrome;
    std::vector<std::string> firefox;
    // The chosen browsers' names as NamesOf gives them; empty when no --browser was given.
    std::vector<std::string> browsers;
  } const cases[] = {
      {"nothing", {}, PathStyle::kPosix, false, "", {}, {}, {}},
      {"system", {"--system"}, PathStyle::kPosix, true, "", {}, {}, {}},
      {"posix_host", {"--host", "/opt/zq/zq_ext_chrome"}, PathStyle::kPosix, false, "/opt/zq/zq_ext_chrome", {}, {}, {}},
      {"windows_host", {"--host", "C:\\zq\\zq_ext_chrome.exe"}, PathStyle::kWindows, false, "C:\\zq\\zq_ext_chrome.exe",
       {}, {}, {}},
      {"same_host_twice", {"--host", "/zq", "--host", "/zq"}, PathStyle::kPosix, false, "/zq", {}, {}, {}},
      {"ids_kept_once",
       {"--chrome-extension", kChromeId, "--firefox-addon", kFirefoxId, "--chrome-extension", kChromeId,
        "--chrome-extension", kOtherChromeId},
       PathStyle::kPosix, false, "", {kChromeId, kOtherChromeId}, {kFirefoxId}, {}},
      {"guid_addon", {"--firefox-addon", "{12345678-90ab-cdef-1234-567890ABCDEF}"}, PathStyle::kPosix, false, "", {},
       {"{12345678-90ab-cdef-1234-567890ABCDEF}"}, {}},
      {"browsers_in_order_once", {"--browser", "firefox", "--browser", "chrome", "--browser", "firefox"},
       PathStyle::kPosix, false, "", {}, {}, {"firefox", "chrome"}},
  };
  for (const auto& c : cases) {
    // kAll lets every install option through, so a refusal here can only come from an argument's
    // value.
    const ParsedOptions parsed = ParseSetupOptions(c.arguments, kAll, c.style);
    // ASSERT ends the test at the first refused case, because the field checks below would read
    // options from a failed parse.
    ASSERT_TRUE(parsed.status.ok()) << c.name << ": " << parsed.status.message();
    EXPECT_EQ(parsed.options.system, c.system) << c.name;
    EXPECT_EQ(parsed.options.host, c.host) << c.name;
    EXPECT_EQ(parsed.options.chrome_extensions, c.chrome) << c.name;
    EXPECT_EQ(parsed.options.firefox_addons, c.firefox) << c.name;
    EXPECT_EQ(NamesOf(parsed.options.browsers), c.browsers) << c.name;
  }
}

// The agent group takes --agent and --force; a repeated --agent with the same path is accepted, as
// a repeated --host is.
TEST(ParseSetupOptionsTest, TakesTheAgentOptions) {
  const ParsedOptions parsed = ParseSetupOptions({"--force", "--agent", "/opt/a.so", "--system", "--agent", "/opt/a.so"},
                                                 kSystemOption | kAgentInstallOptions, PathStyle::kPosix);
  ASSERT_TRUE(parsed.status.ok()) << parsed.status.message();
  EXPECT_TRUE(parsed.options.force);
  EXPECT_TRUE(parsed.options.system);
  EXPECT_EQ(parsed.options.agent, "/opt/a.so");
  // A command line without --force leaves force false: --system does not set it.
  EXPECT_FALSE(ParseSetupOptions({"--system"}, kSystemOption, PathStyle::kPosix).options.force);
}

// Each case must be refused with a message containing `says`; an option outside the `allowed` mask
// is reported as unknown rather than ignored.
TEST(ParseSetupOptionsTest, RefusesWhatItDoesNotKnow) {
  struct {
    const char* name;
    std::vector<std::string> arguments;
    // The mask passed to the parser; install_option_to_uninstall and system_to_check show a flag
    // refused once its group is left out.
    int allowed;
    PathStyle style;
    // A fragment of the expected message; unknown_browser matches only the start of the browser
    // list, so adding a browser keeps it passing.
    const char* says;
  } const cases[] = {
      {"unknown_option", {"--user"}, kAll, PathStyle::kPosix, "unknown option \"--user\""},
      {"install_option_to_uninstall", {"--host", "/zq"}, kBrowserOption | kSystemOption, PathStyle::kPosix,
       "unknown option \"--host\""},
      {"system_to_check", {"--system"}, kBrowserOption, PathStyle::kPosix, "unknown option \"--system\""},
      {"no_value", {"--browser"}, kAll, PathStyle::kPosix, "--browser needs a value"},
      {"unknown_browser", {"--browser", "mosaic"}, kAll, PathStyle::kPosix, "no browser \"mosaic\"; the browsers are chrome, "},
      {"relative_host", {"--host", "build/zq_ext_chrome"}, kAll, PathStyle::kPosix, "--host needs an absolute path"},
      {"drive_path_on_posix", {"--host", "C:\\zq.exe"}, kAll, PathStyle::kPosix, "--host needs an absolute path"},
      {"posix_path_on_windows", {"--host", "/zq.exe"}, kAll, PathStyle::kWindows, "--host needs an absolute path"},
      {"drive_relative_on_windows", {"--host", "C:zq.exe"}, kAll, PathStyle::kWindows, "--host needs an absolute path"},
      {"two_hosts", {"--host", "/a", "--host", "/b"}, kAll, PathStyle::kPosix, "--host given twice"},
      {"short_chrome_id", {"--chrome-extension", "abcdefghijklmnop"}, kAll, PathStyle::kPosix,
       "\"abcdefghijklmnop\" is not a Chromium extension ID (32 letters from a to p)"},
      {"chrome_origin_for_id", {"--chrome-extension", "chrome-extension://abcdefghijklmnopabcdefghijklmnop/"}, kAll,
       PathStyle::kPosix, "is not a Chromium extension ID"},
      {"firefox_id_without_at", {"--firefox-addon", "zq.quorrel.example"}, kAll, PathStyle::kPosix,
       "is not a Firefox add-on ID (name@domain or {GUID})"},
      {"agent_option_to_install", {"--agent", "/a.so"}, kAll, PathStyle::kPosix, "unknown option \"--agent\""},
      {"force_to_agent_uninstall", {"--force"}, kSystemOption, PathStyle::kPosix, "unknown option \"--force\""},
      {"relative_agent", {"--agent", "libzq_aria2_agent.so"}, kSystemOption | kAgentInstallOptions, PathStyle::kPosix,
       "--agent needs an absolute path"},
      {"two_agents", {"--agent", "/a.so", "--agent", "/b.so"}, kAgentInstallOptions, PathStyle::kPosix,
       "--agent given twice"},
      {"agent_without_value", {"--agent"}, kAgentInstallOptions, PathStyle::kPosix, "--agent needs a value"},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = ParseSetupOptions(c.arguments, c.allowed, c.style);
    EXPECT_FALSE(parsed.status.ok()) << c.name;
    // find rather than equality, so each case pins only the part of the message it is about.
    EXPECT_NE(parsed.status.message().find(c.says), std::string::npos) << c.name << ": " << parsed.status.message();
  }
}

// Each path is judged under both styles: a drive letter with either slash, or a UNC path, is
// absolute only on Windows; a leading slash only on POSIX; C:zq.exe and the empty string on
// neither.
TEST(IsAbsolutePathTest, AsEachSystemSpellsIt) {
  struct {
    const char* path;
    bool posix;
    bool windows;
  } const cases[] = {
      {"/usr/bin/zq", true, false},      {"C:\\zq\\zq.exe", false, true}, {"c:/zq/zq.exe", false, true},
      {"\\\\server\\share\\zq.exe", false, true}, {"zq.exe", false, false}, {"C:zq.exe", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAbsolutePath(c.path, PathStyle::kPosix), c.posix) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path, PathStyle::kWindows), c.windows) << c.path;
  }
}

// The defaults file beside the program, in memory.
class DefaultsFileTest : public testing::Test {
 protected:
  // path_ lies in this folder, so the tests can create, replace or erase the defaults file by
  // editing files_.contents() directly.
  DefaultsFileTest() { files_.AddFolder("/opt/zq"); }

  // One in-memory tree serves every case of a test, which is why each loop erases or rewrites
  // path_ before its call.
  MemoryFiles files_;
  const std::string path_ = "/opt/zq/zq_ext_chrome.defaults";
};

// Only lists the command line left empty are filled: in command_line_wins the given kOtherChromeId
// keeps the file's Chromium ID out, while the file's Firefox ID still fills the empty Firefox
// list. A missing or empty file is no error and adds nothing.
TEST_F(DefaultsFileTest, FillsWhatTheCommandLineLeftEmpty) {
  struct {
    const char* name;
    std::optional<std::string> text;  // nullopt: no file
    // The Chromium IDs already given on the command line before the file is read.
    std::vector<std::string> given_chrome;
    std::vector<std::string> chrome;
    std::vector<std::string> firefox;
  } const cases[] = {
      {"no_file", std::nullopt, {}, {}, {}},
      {"empty", "", {}, {}, {}},
      {"both", std::string("chrome-extension = ") + kChromeId + "\nfirefox-addon = " + kFirefoxId + "\n", {},
       {kChromeId}, {kFirefoxId}},
      {"comments_blanks_spaces_and_cr",
       std::string("# set by the packager\r\n\r\n  chrome-extension=") + kChromeId + "  \r\n\tfirefox-addon =" +
           kFirefoxId,
       {}, {kChromeId}, {kFirefoxId}},
      {"repeated_once", std::string("chrome-extension = ") + kChromeId + "\nchrome-extension = " + kChromeId + "\n", {},
       {kChromeId}, {}},
      {"command_line_wins", std::string("chrome-extension = ") + kChromeId + "\nfirefox-addon = " + kFirefoxId + "\n",
       {kOtherChromeId}, {kOtherChromeId}, {kFirefoxId}},
  };
  for (const auto& c : cases) {
    // Erasing first keeps the previous case's text from turning up in a no_file case.
    files_.contents().erase(path_);
    if (c.text) files_.contents()[path_] = *c.text;
    SetupOptions options;
    options.chrome_extensions = c.given_chrome;
    const Status status = ApplyDefaultsFile(files_, path_, options);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.message();
    EXPECT_EQ(options.chrome_extensions, c.chrome) << c.name;
    EXPECT_EQ(options.firefox_addons, c.firefox) << c.name;
  }
}

TEST_F(DefaultsFileTest, RefusesALineItDoesNotUnderstand) {
  struct {
    const char* name;
    std::string text;
    const char* says;
  } const cases[] = {
      {"unknown_key", std::string("extension = ") + kChromeId + "\n",
       "zq_ext_chrome.defaults, line 1: expected \"chrome-extension = ID\" or \"firefox-addon = ID\""},
      {"no_equals", "\n# fine\nchrome-extension\n", "line 3: \"\" is not a Chromium extension ID"},
      {"bad_chrome_id", "chrome-extension = not-an-id\n", "line 1: \"not-an-id\" is not a Chromium extension ID"},
      {"bad_firefox_id", "firefox-addon = nobody\n", "line 1: \"nobody\" is not a Firefox add-on ID"},
  };
  for (const auto& c : cases) {
    files_.contents()[path_] = c.text;
    SetupOptions options;
    const Status status = ApplyDefaultsFile(files_, path_, options);
    EXPECT_FALSE(status.ok()) << c.name;
    EXPECT_NE(status.message().find(c.says), std::string::npos) << c.name << ": " << status.message();
    // A refused file leaves both lists empty here, so none of its lines are applied.
    EXPECT_TRUE(options.chrome_extensions.empty() && options.firefox_addons.empty()) << c.name;
  }
}

// A folder at path_ exists but cannot be read as a file; unlike a missing file, this is refused
// with "cannot read" and the path.
TEST_F(DefaultsFileTest, SomethingThatCannotBeReadIsNoDefaultsFile) {
  files_.AddFolder(path_);
  SetupOptions options;
  const Status status = ApplyDefaultsFile(files_, path_, options);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "cannot read " + path_);
}

// CompleteInstallOptions gets the default host path, a predicate saying whether a host is there, a
// word for the message ("executable "), and the defaults path. An empty --host takes the default
// path. A missing host or a bad defaults file gives kFailure; no ID from either source gives
// kUsageError.
TEST_F(DefaultsFileTest, InstallNeedsAHostAndAnId) {
  struct {
    const char* name;
    std::string host;  // --host, or "" for the default
    // The answer the lambda gives for any path it is asked about.
    bool host_there;
    std::optional<std::string> defaults;
    // kSuccess, kFailure or kUsageError, as the command would exit.
    int exit_status;
    // The whole expected message, compared exactly; empty on success.
    const char* says;
  } const cases[] = {
      {"default_host_and_ids", "", true, std::string("chrome-extension = ") + kChromeId, kSuccess, ""},
      {"no_default_host", "", false, std::nullopt, kFailure,
       "there is no executable host at /opt/zq/zq_ext_chrome; name it with --host PATH"},
      {"no_named_host", "/elsewhere/zq", false, std::nullopt, kFailure, "there is no executable host at /elsewhere/zq"},
      {"no_ids", "", true, std::nullopt, kUsageError,
       "no extension to allow: give --chrome-extension ID or --firefox-addon ID (/opt/zq/zq_ext_chrome.defaults names "
       "none)"},
      {"bad_defaults", "", true, std::string("firefox = x"), kFailure,
       "/opt/zq/zq_ext_chrome.defaults, line 1: expected \"chrome-extension = ID\" or \"firefox-addon = ID\""},
  };
  for (const auto& c : cases) {
    files_.contents().erase(path_);
    if (c.defaults) files_.contents()[path_] = *c.defaults;
    SetupOptions options;
    options.host = c.host;
    // The lambda ignores its path, so whether the default or the named host was asked about shows
    // only in the message.
    const Refusal refusal = CompleteInstallOptions(
        files_, "/opt/zq/zq_ext_chrome", [&c](const std::string&) { return c.host_there; }, "executable ", path_,
        options);
    EXPECT_EQ(refusal.exit_status, c.exit_status) << c.name;
    EXPECT_EQ(refusal.status.message(), c.says) << c.name;
    // The host is checked only on success: an empty --host must come back filled with the default
    // path.
    if (refusal.status.ok()) {
      EXPECT_EQ(options.host, "/opt/zq/zq_ext_chrome") << c.name;
    }
  }
}

}  // namespace
}  // namespace zq
