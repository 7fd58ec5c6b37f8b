/*
 * Builds process tables in MemoryPlatform, with the host as process 100, and checks which ancestor
 * GetBrowserProcessName names. The cases cover chains through interpreters, failed lookups, rings,
 * and a name too long for the buffer. The last test checks that the single lookups leave their
 * outputs alone when they fail.
 */
#include "env/browser_process.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

using Process = MemoryProcessInfo::Process;

// The host is process 100; `ancestors` are its parent, grandparent and so
// on, numbered 101, 102...; the last one's parent is `last_parent`.
struct Chain {
  const char* name;
  std::vector<std::optional<std::string>> ancestors;
  std::string browser;
  // By default the last ancestor's parent is 1, the row added below whose name is no interpreter.
  uint32_t last_parent = 1;
};

TEST(BrowserProcessTest, SkipsCommandInterpretersUpTheChain) {
  const std::string long_name(300, 'n');
  const Chain cases[] = {
      {"started directly", {"chrome"}, "chrome"},
      {"through sh", {"sh", "chrome"}, "chrome"},
      {"through bash and dash", {"bash", "dash", "firefox"}, "firefox"},
      {"through cmd.exe in capitals", {"CMD.EXE", "chrome"}, "chrome"},
      {"names in mixed case", {"Bash", "DASH", "Sh", "chromium"}, "chromium"},
      {"many levels", {"sh", "sh", "sh", "sh", "sh", "sh", "sh", "sh", "opera"}, "opera"},
      {"other shells are not skipped", {"zsh", "chrome"}, "zsh"},
      {"nor names that only contain one", {"bash.exe", "chrome"}, "bash.exe"},
      {"a name the system cannot give", {std::nullopt}, ""},
      {"a skipped level whose parent has no name", {"sh", std::nullopt, "chrome"}, ""},
      {"an interpreter whose parent is gone", {"sh"}, "", 999},
      {"an interpreter without a parent", {"sh"}, "", 0},
      {"a name cut to the buffer", {long_name}, std::string(259, 'n')},
  };
  for (const Chain& c : cases) {
    MemoryPlatform memory;
    auto& table = memory.processes.table;
    table[100] = Process{101, "zq_ext_chrome"};
    for (uint32_t i = 0; i < c.ancestors.size(); ++i) {
      const bool last = i + 1 == c.ancestors.size();
      // Ancestor i is process 101 + i with parent 102 + i, so the chain runs 100, 101, 102 and on.
      table[101 + i] = Process{last ? c.last_parent : 102 + i, c.ancestors[i]};
    }
    table[1] = Process{0, "systemd"};
    // Starting from "before" shows that the name is written even when it comes out empty.
    std::string name = "before";
    GetBrowserProcessName(memory.platform, name);
    EXPECT_EQ(name, c.browser) << c.name;
  }
}

TEST(BrowserProcessTest, AHostWithoutAParentHasNoBrowser) {
  MemoryPlatform memory;
  std::string name = "before";
  // An empty table fails the very first parent lookup, so the name comes out empty.
  GetBrowserProcessName(memory.platform, name);
  EXPECT_EQ(name, "");
}

TEST(BrowserProcessTest, AChainThatLoopsBackEnds) {
  // Process IDs are reused, so links read one at a time can form a ring.
  MemoryPlatform memory;
  auto& table = memory.processes.table;
  table[100] = Process{101, "zq_ext_chrome"};
  table[101] = Process{102, "sh"};
  // Trace: 101 is sh and 102 is bash; 102's parent 101 is sh again but already seen, so the walk
  // ends with the cleared, empty name.
  table[102] = Process{101, "bash"};
  std::string name;
  GetBrowserProcessName(memory.platform, name);
  EXPECT_EQ(name, "");

  // Now 102's parent is 100, whose name is no interpreter, so the walk stops and names the host
  // even though 100 was already seen.
  table[102] = Process{100, "bash"};  // back to the host itself
  GetBrowserProcessName(memory.platform, name);
  EXPECT_EQ(name, "zq_ext_chrome") << "the host's own name is no interpreter";
}

TEST(BrowserProcessTest, LookupsLeaveOutputsAloneOnFailure) {
  MemoryPlatform memory;
  // Process 5 has a parent but no image name, and process 6 is not in the table.
  memory.processes.table[5] = Process{4, std::nullopt};
  uint32_t parent = 77;
  EXPECT_FALSE(GetParentProcessId(memory.platform, 6, parent));
  EXPECT_EQ(parent, 77u);
  EXPECT_TRUE(GetParentProcessId(memory.platform, 5, parent));
  EXPECT_EQ(parent, 4u);

  std::u16string image = u"before";
  EXPECT_FALSE(GetProcessImageName(memory.platform, 5, image));
  EXPECT_FALSE(GetProcessImageName(memory.platform, 6, image));
  EXPECT_EQ(image, u"before");
}

}  // namespace
}  // namespace zq
