// zq_ext_chrome_setup.exe under Wine: install for every browser, per user
// and machine-wide, read back with the registry API as a browser reads it;
// check over what install wrote and over broken registrations; uninstall
// leaving nothing of ours and everything that is not; reports over a
// temporary folder of the test's own.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/win/win_text.h"
#include "tests/e2e/host_process.h"
#include "tests/setup/manifest_json.h"

namespace zq {
namespace {

const wchar_t kHostKey[] = L"NativeMessagingHosts\\com.quorrel.zq_ext_chrome";
// Every vendor key a browser in the table reads.
const wchar_t* const kVendors[] = {L"Google\\Chrome", L"Chromium", L"Microsoft\\Edge", L"Mozilla"};

struct SetupRun {
  DWORD status = 259;
  std::string output;  // stdout and stderr
};

// `environment`: "NAME=value" entries; this process's when absent.
SetupRun RunSetup(const std::vector<std::string>& arguments,
                  const std::optional<std::vector<std::string>>& environment = std::nullopt) {
  ChildLaunch launch;
  launch.program = SystemPath(ZQ_SETUP_PATH);
  launch.arguments = arguments;
  launch.environment = environment;
  launch.errors_to_output = true;
  const std::unique_ptr<ChildProcess> setup = ChildProcess::Start(launch);
  EXPECT_TRUE(setup);
  SetupRun run;
  if (!setup) return run;
  setup->CloseInput();
  char buffer[4096];
  size_t got = 0;
  while (setup->Read(buffer, sizeof buffer, got, 120000) == ChildProcess::ReadResult::kData) run.output.append(buffer, got);
  std::optional<ChildExit> exit = setup->Wait(120000);
  if (!exit) {
    setup->Kill();
    exit = ChildExit{99, 0};
  }
  run.status = static_cast<DWORD>(exit->code);
  return run;
}

bool HasLine(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}

// The registry as a browser reads it. `machine` false: HKCU; true: HKLM
// through `path` in the 64-bit view, so that WOW6432Node is named, not
// implied by this 32-bit test.
struct Place {
  bool machine;
  std::wstring prefix;  // before "<vendor>\NativeMessagingHosts\..."
};
const Place kUser{false, L"SOFTWARE\\"};
const Place kMachine32{true, L"SOFTWARE\\WOW6432Node\\"};
const Place kMachine64{true, L"SOFTWARE\\"};

std::wstring KeyPath(const Place& place, const wchar_t* vendor, const wchar_t* below = kHostKey) {
  return place.prefix + vendor + L"\\" + below;
}

HKEY OpenKey(const Place& place, const std::wstring& path, REGSAM access = KEY_READ) {
  HKEY key = nullptr;
  const LONG status = RegOpenKeyExW(place.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, path.c_str(), 0,
                                    access | (place.machine ? KEY_WOW64_64KEY : 0), &key);
  return status == ERROR_SUCCESS ? key : nullptr;
}

bool KeyExists(const Place& place, const std::wstring& path) {
  HKEY key = OpenKey(place, path);
  if (key != nullptr) RegCloseKey(key);
  return key != nullptr;
}

// The default value, read with RegGetValueW; "(none)" when there is none.
std::string DefaultValue(const Place& place, const std::wstring& path) {
  HKEY key = OpenKey(place, path);
  if (key == nullptr) return "(none)";
  wchar_t value[1024];
  DWORD bytes = sizeof value;
  const LONG status = RegGetValueW(key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, value, &bytes);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? WideToUtf8(value) : "(none)";
}

void SetDefaultValue(const Place& place, const std::wstring& path, const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(place.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS | (place.machine ? KEY_WOW64_64KEY : 0), nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring value = WinWide(Utf8ToWide(text));
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

void DeleteTree(const Place& place, const std::wstring& parent, const wchar_t* child) {
  HKEY key = OpenKey(place, parent, KEY_ALL_ACCESS);
  if (key == nullptr) return;
  RegDeleteTreeW(key, child);
  RegCloseKey(key);
}

// A copy of the host in a folder of its own, where install writes the
// manifests; the registry wiped of the host's keys before and after.
class SetupTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    folder_ = WideToUtf8(temp) + "zq setup test " + std::to_string(GetCurrentProcessId());
    CreateDirectoryW(WinWide(Utf8ToWide(folder_)).c_str(), nullptr);
    host_ = folder_ + "\\zq_ext_chrome.exe";
    ASSERT_TRUE(CopyFileW(WinWide(Utf8ToWide(SystemPath(ZQ_HOST_PATH))).c_str(), WinWide(Utf8ToWide(host_)).c_str(), FALSE));
  }
  static void TearDownTestSuite() {
    DeleteFileW(WinWide(Utf8ToWide(host_)).c_str());
    RemoveDirectoryW(WinWide(Utf8ToWide(folder_)).c_str());
  }
  void SetUp() override { WipeRegistry(); }
  void TearDown() override {
    WipeRegistry();
    for (const char* name : {"chromium", "firefox"}) DeleteFileW(WinWide(Utf8ToWide(Manifest(name))).c_str());
  }
  static void WipeRegistry() {
    for (const Place& place : {kUser, kMachine32, kMachine64}) {
      for (const wchar_t* vendor : kVendors) {
        DeleteTree(place, place.prefix + vendor + L"\\NativeMessagingHosts", L"com.quorrel.zq_ext_chrome");
      }
    }
  }
  static std::string Manifest(const char* family) {
    return folder_ + "\\com.quorrel.zq_ext_chrome." + family + ".json";
  }
  static std::vector<std::string> Install(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"install",          "--host",   host_, "--chrome-extension",
                                          kChromeId, "--firefox-addon", kFirefoxId};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  static std::string folder_;
  static std::string host_;
};
std::string SetupTest::folder_;
std::string SetupTest::host_;

// install, check and uninstall for every browser, per user and for every
// user, each read back as a browser reads it.
TEST_F(SetupTest, InstallCheckUninstallEveryBrowser) {
  struct Scope {
    const char* name;
    std::vector<std::string> option;
    Place written;
    Place not_written;
  };
  const Scope scopes[] = {
      {"per_user", {}, kUser, kMachine32},
      // The 32-bit program's view of HKLM: WOW6432Node, not the 64-bit keys.
      {"machine_wide", {"--system"}, kMachine32, kMachine64},
  };
  for (const Scope& scope : scopes) {
    SCOPED_TRACE(scope.name);
    // Someone else's host under a vendor key that install writes, and a
    // vendor key of its own that install must not write.
    const std::wstring foreign = KeyPath(scope.written, L"Google\\Chrome", L"NativeMessagingHosts\\com.other.host");
    SetDefaultValue(scope.written, foreign, "C:\\other\\host.json");
    const bool chromium_existed = KeyExists(scope.written, scope.written.prefix + L"Chromium");

    std::vector<std::string> option = scope.option;
    const SetupRun install = RunSetup(Install(option));
    ASSERT_EQ(install.status, 0u) << install.output;
    const std::string chromium = Manifest("chromium"), firefox = Manifest("firefox");
    EXPECT_EQ(DefaultValue(scope.written, KeyPath(scope.written, L"Google\\Chrome")), chromium);
    EXPECT_EQ(DefaultValue(scope.written, KeyPath(scope.written, L"Chromium")), chromium);
    EXPECT_EQ(DefaultValue(scope.written, KeyPath(scope.written, L"Microsoft\\Edge")), chromium);
    EXPECT_EQ(DefaultValue(scope.written, KeyPath(scope.written, L"Mozilla")), firefox);
    EXPECT_FALSE(KeyExists(scope.written, KeyPath(scope.written, L"BraveSoftware\\Brave-Browser")));
    EXPECT_FALSE(KeyExists(scope.written, KeyPath(scope.written, L"Vivaldi")));
    for (const wchar_t* vendor : kVendors) {
      EXPECT_FALSE(KeyExists(scope.not_written, KeyPath(scope.not_written, vendor))) << WideToUtf8(vendor);
    }

    const Json::Value chromium_manifest = ParseJson(ReadFile(chromium).value_or(""));
    EXPECT_EQ(chromium_manifest["name"], "com.quorrel.zq_ext_chrome");
    EXPECT_EQ(chromium_manifest["path"], host_);
    EXPECT_EQ(chromium_manifest["type"], "stdio");
    EXPECT_EQ(chromium_manifest["allowed_origins"][0], std::string("chrome-extension://") + kChromeId + "/");
    EXPECT_EQ(chromium_manifest["allowed_origins"].size(), 1u);
    EXPECT_FALSE(chromium_manifest.isMember("allowed_extensions"));
    const Json::Value firefox_manifest = ParseJson(ReadFile(firefox).value_or(""));
    EXPECT_EQ(firefox_manifest["path"], host_);
    EXPECT_EQ(firefox_manifest["allowed_extensions"][0], kFirefoxId);
    EXPECT_FALSE(firefox_manifest.isMember("allowed_origins"));

    const SetupRun check = RunSetup({"check"});
    EXPECT_EQ(check.status, 0u) << check.output;
    EXPECT_FALSE(HasLine(check.output, "FAIL")) << check.output;
    EXPECT_TRUE(HasLine(check.output, "ok    the host answered \"GetQuorrelInfo\": version ")) << check.output;

    std::vector<std::string> uninstall_arguments = {"uninstall"};
    uninstall_arguments.insert(uninstall_arguments.end(), option.begin(), option.end());
    const SetupRun uninstall = RunSetup(uninstall_arguments);
    EXPECT_EQ(uninstall.status, 0u) << uninstall.output;
    for (const wchar_t* vendor : kVendors) {
      EXPECT_FALSE(KeyExists(scope.written, KeyPath(scope.written, vendor))) << WideToUtf8(vendor);
    }
    EXPECT_EQ(KeyExists(scope.written, scope.written.prefix + L"Chromium"), chromium_existed);
    EXPECT_FALSE(ReadFile(chromium)) << uninstall.output;
    EXPECT_FALSE(ReadFile(firefox)) << uninstall.output;
    EXPECT_EQ(DefaultValue(scope.written, foreign), "C:\\other\\host.json");
    DeleteTree(scope.written, KeyPath(scope.written, L"Google\\Chrome", L"NativeMessagingHosts"), L"com.other.host");
  }
}

// check names what is wrong, in one line, and fails.
TEST_F(SetupTest, CheckFailsOnBrokenRegistrations) {
  const std::string missing = folder_ + "\\gone.json";
  const std::string key = "HKCU\\SOFTWARE\\Google\\Chrome\\NativeMessagingHosts\\com.quorrel.zq_ext_chrome";
  {
    SCOPED_TRACE("key naming a missing manifest");
    SetDefaultValue(kUser, KeyPath(kUser, L"Google\\Chrome"), missing);
    const SetupRun check = RunSetup({"check", "--browser", "chrome"});
    EXPECT_EQ(check.status, 1u) << check.output;
    EXPECT_TRUE(HasLine(check.output, "FAIL  " + key + " names the manifest " + missing + ", which does not exist"))
        << check.output;
  }
  {
    SCOPED_TRACE("stale per-user key over a good machine-wide one");
    ASSERT_EQ(RunSetup(Install({"--system", "--browser", "chrome"})).status, 0u);
    const SetupRun check = RunSetup({"check", "--browser", "chrome"});
    EXPECT_EQ(check.status, 1u) << check.output;
    EXPECT_TRUE(HasLine(check.output, "FAIL  the per-user " + key +
                                          " fails and hides the machine-wide HKLM\\SOFTWARE\\WOW6432Node\\Google"
                                          "\\Chrome\\NativeMessagingHosts\\com.quorrel.zq_ext_chrome"))
        << check.output;
    // uninstall takes the stale key away, and the machine-wide one works.
    ASSERT_EQ(RunSetup({"uninstall", "--browser", "chrome"}).status, 0u);
    EXPECT_FALSE(KeyExists(kUser, KeyPath(kUser, L"Google\\Chrome")));
    const SetupRun fixed = RunSetup({"check", "--browser", "chrome"});
    EXPECT_EQ(fixed.status, 0u) << fixed.output;
    ASSERT_EQ(RunSetup({"uninstall", "--system"}).status, 0u);
  }
  {
    SCOPED_TRACE("host that does not start");
    const std::string broken = folder_ + "\\broken host.exe";
    WriteFile(broken, "not a program");
    ASSERT_EQ(RunSetup({"install", "--host", broken, "--chrome-extension", kChromeId, "--browser", "edge"}).status,
              0u);
    const SetupRun check = RunSetup({"check", "--browser", "edge"});
    EXPECT_EQ(check.status, 1u) << check.output;
    EXPECT_TRUE(HasLine(check.output, "FAIL  the host did not answer \"GetQuorrelInfo\": the host could not be started"))
        << check.output;
    DeleteFileW(WinWide(Utf8ToWide(broken)).c_str());
  }
}

// Usage and version on request, with success; an unknown command is still
// refused.
TEST_F(SetupTest, AnswersHelpAndVersion) {
  struct {
    const char* name;
    std::vector<std::string> arguments;
    DWORD status;
    const char* prints;
  } const cases[] = {
      {"help", {"--help"}, 0, "usage: zq_ext_chrome_setup COMMAND [ARGUMENTS...]"},
      {"h", {"-h"}, 0, "usage: zq_ext_chrome_setup COMMAND [ARGUMENTS...]"},
      {"version", {"--version"}, 0, "zq_ext_chrome_setup 1.0.0.7"},
      {"unknown", {"--helpme"}, 2, "no command \"--helpme\""},
  };
  for (const auto& c : cases) {
    const SetupRun run = RunSetup(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_TRUE(HasLine(run.output, c.prints)) << c.name << ": " << run.output;
  }
}

// Another program's registration of the same host name, naming a manifest
// the setup program did not write, is neither replaced nor removed.
TEST_F(SetupTest, LeavesForeignRegistrationsAlone) {
  const std::string foreign = folder_ + "\\foreign.json";
  const std::string text = "{\"name\": \"com.quorrel.zq_ext_chrome\", \"description\": \"other\", \"path\": \"x.exe\", "
                           "\"type\": \"stdio\", \"allowed_extensions\": [\"a@b.c\"]}";
  WriteFile(foreign, text);
  SetDefaultValue(kUser, KeyPath(kUser, L"Mozilla"), foreign);

  const SetupRun install = RunSetup(Install());
  EXPECT_EQ(install.status, 1u) << install.output;
  EXPECT_TRUE(HasLine(install.output, "Firefox: HKCU\\SOFTWARE\\Mozilla\\NativeMessagingHosts\\com.quorrel.zq_ext_chrome "
                                      "names " + foreign + ", which zq_ext_chrome_setup did not write"))
      << install.output;
  // All or nothing: the other browsers were not registered either.
  EXPECT_FALSE(KeyExists(kUser, KeyPath(kUser, L"Google\\Chrome")));
  EXPECT_FALSE(ReadFile(Manifest("chromium")));

  const SetupRun uninstall = RunSetup({"uninstall"});
  EXPECT_EQ(uninstall.status, 0u) << uninstall.output;
  EXPECT_EQ(DefaultValue(kUser, KeyPath(kUser, L"Mozilla")), foreign);
  EXPECT_EQ(ReadFile(foreign), text);
  DeleteFileW(WinWide(Utf8ToWide(foreign)).c_str());
}

// reports lists the host's text reports in the report folder below the
// temporary folder, newest first, without the dump beside one of them or
// other files, and prints one as it is, in text with Windows line ends.
TEST_F(SetupTest, ListsAndShowsCrashReports) {
  const HostTree tree;
  const std::string temp = tree.root() + "\\tmp";
  const std::string reports = temp + "\\Quorrel Network\\zq_ext_chrome\\";
  MakeFolders(reports);
  WriteFile(reports + "zq_ext_chrome-20261213-031700-42.txt", "the older one\r\n");
  WriteFile(reports + "zq_ext_chrome-20270101-000000-7.txt", "the newest\r\nsecond line\r\n");
  WriteFile(reports + "zq_ext_chrome-20270101-000000-7.dmp", "MDMP");
  WriteFile(reports + "notes.txt", "not a report");
  const std::vector<std::string> environment = tree.Environment({"TEMP=" + temp, "TMP=" + temp});

  const SetupRun list = RunSetup({"reports"}, environment);
  EXPECT_EQ(list.status, 0u) << list.output;
  EXPECT_EQ(list.output, "Crash reports in " + temp +
                             "/Quorrel Network/zq_ext_chrome, newest first:\r\n"
                             "  1  2027-01-01 00:00:00 UTC  25 bytes  zq_ext_chrome-20270101-000000-7.txt\r\n"
                             "  2  2026-12-13 03:17:00 UTC  15 bytes  zq_ext_chrome-20261213-031700-42.txt\r\n"
                             "Print one with: zq_ext_chrome_setup reports --show N\r\n");
  const SetupRun show = RunSetup({"reports", "--show", "1"}, environment);
  EXPECT_EQ(show.status, 0u) << show.output;
  EXPECT_EQ(show.output, "the newest\r\nsecond line\r\n");
  const SetupRun missing = RunSetup({"reports", "--show", "3"}, environment);
  EXPECT_EQ(missing.status, 1u) << missing.output;
  EXPECT_TRUE(HasLine(missing.output, "there is no report 3 (there are 2)")) << missing.output;
}

}  // namespace
}  // namespace zq
