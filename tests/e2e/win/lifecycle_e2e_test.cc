// The Windows host's life: a hidden main window with a child view while the
// conversation runs, and exit status 1 however the conversation ends.
#include <windows.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/win_text.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

// The host processes this test started.
std::vector<DWORD> HostChildren() {
  std::vector<DWORD> children;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID == GetCurrentProcessId() && _wcsicmp(entry.szExeFile, L"zq_ext_chrome.exe") == 0) {
      children.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return children;
}

struct TopLevelWindow {
  bool visible;
  bool has_child;
};

struct WindowSearch {
  DWORD pid;
  std::vector<TopLevelWindow> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->pid) {
    search->found.push_back({IsWindowVisible(window) != FALSE, GetWindow(window, GW_CHILD) != nullptr});
  }
  return TRUE;
}

// The top-level windows of process `pid`.
std::vector<TopLevelWindow> TopLevelWindowsOf(DWORD pid) {
  WindowSearch search{pid, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(LifecycleTest, AHiddenMainWindowWithItsViewHoldsTheConversation) {
  struct {
    const char* name;
    bool quit;  // else the input closes
  } const cases[] = {{"input_closed", false}, {"chrome_quit", true}};
  for (const auto& c : cases) {
    HostTree tree;
    Host host(tree);
    // A reply means the conversation is open: the main window is being
    // created and its view waits for the reader thread.
    ASSERT_NE(host.Ask(R"({"funcName":"GetPluginEnabled"})").find("retVal"), std::string::npos) << c.name;
    const std::vector<DWORD> children = HostChildren();
    ASSERT_EQ(children.size(), 1u) << c.name;
    const std::vector<TopLevelWindow> windows = TopLevelWindowsOf(children.front());
    bool main_window = false;
    for (const TopLevelWindow& window : windows) {
      EXPECT_FALSE(window.visible) << c.name;
      main_window = main_window || (!window.visible && window.has_child);
    }
    EXPECT_TRUE(main_window) << c.name << ": no hidden top-level window with a child among " << windows.size();

    if (c.quit) {
      host.Send(R"({"funcName":"ChromeQuit"})");
      EXPECT_EQ(host.NextReply(), "(end)") << c.name;
    }
    EXPECT_EQ(host.Finish(), 1) << c.name;
  }
}

// Chrome starts a host through the command interpreter, with the
// extension's origin and its window as arguments; the host, a GUI program,
// still gets the pipes and holds the conversation to its end.
TEST(LifecycleTest, StartedThroughTheCommandInterpreterAsChromeDoes) {
  wchar_t system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  HostTree tree;
  tree.CreateBho();
  Host host(tree, WideToUtf8(system) + "\\cmd.exe",
            {"/d", "/c", SystemPath(ZQ_HOST_PATH), "chrome-extension://kdfmnmcnfhcfkmgkhmhgekbdbejnbmap/",
             "--parent-window=0"});
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"),
            R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})");
  EXPECT_EQ(host.Ask(R"({"funcName":"AddBlackListPage","paramters":["https://example.org/"]})"),
            R"({"funcName":"AddBlackListPage","paramters":["https://example.org/"],"result":[{"retVal":true}]})");
  EXPECT_EQ(host.Finish(), 1) << "the interpreter waits for the host and passes on its exit status";
}

}  // namespace
}  // namespace zq
