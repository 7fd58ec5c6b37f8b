/*
 * Tests that GetQuorrelInfo fills all five strings from a fully populated MemoryPlatform. It also
 * tests that, with every probe failing, the function still returns true with empty strings, and it
 * covers the path-length limit on reading the host's own version.
 */
#include "env/quorrel_info.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

using Process = MemoryProcessInfo::Process;

TEST(QuorrelInfoTest, FillsTheFiveFacts) {
  MemoryPlatform memory;
  memory.registry.Set(RegistryHive::kLocalMachine, "SOFTWARE\\Quorrel Network\\QuorrelOem\\quorrel_backwnd", "Version",
                      "7.2.1");
  // This answer stands in for the manager, answering only a GetInfo call whose one argument is
  // "PeerID"; the non-ASCII peer ID checks the UTF-8 conversion.
  memory.automation.answer = [](const std::u16string& method, const std::vector<Variant>& args, Variant* result) {
    if (method != u"GetInfo" || args.size() != 1 || args[0].text != u"PeerID") return false;
    *result = Variant::String(u"P\u00C9ER");
    return true;
  };
  memory.system.os_release = "6.1.0-18-amd64";
  memory.processes.executable = "/opt/quorrel/zq_ext_chrome";
  memory.system.versions["/opt/quorrel/zq_ext_chrome"] = {0x00010000, 0x00000007};
  // The table maps each pid to its parent pid and name: 100 to 50 to 40. The expected parent
  // "chrome" shows that the "sh" in between is passed over.
  memory.processes.table[100] = Process{50, "zq_ext_chrome"};
  memory.processes.table[50] = Process{40, "sh"};
  memory.processes.table[40] = Process{1, "chrome"};

  std::string manager, peer, os, native, parent;
  EXPECT_TRUE(GetQuorrelInfo(memory.platform, manager, peer, os, native, parent));
  EXPECT_EQ(manager, "7.2.1");
  EXPECT_EQ(peer, "P\xC3\x89" "ER");
  EXPECT_EQ(os, "6.1.0");
  EXPECT_EQ(native, "1.0.0.7");
  EXPECT_EQ(parent, "chrome");
}

TEST(QuorrelInfoTest, EveryProbeFailingStillSucceedsWithEmptyFacts) {
  MemoryPlatform memory;
  // An unregistered automation object makes the peer ID query fail. With no registry value and no
  // process table, the manager and parent probes fail as well.
  memory.automation.registered = false;
  memory.system.os_release = std::nullopt;
  // The path of the executable does not fit the buffer, so its version,
  // though known, is not read.
  memory.processes.executable = "/" + std::string(259, 'p');
  memory.system.versions[*memory.processes.executable] = {0x00010000, 0x00000007};

  // Every string starts as "x", so the empty results show that failed probes overwrite their
  // strings rather than keeping old values.
  std::string manager = "x", peer = "x", os = "x", native = "x", parent = "x";
  EXPECT_TRUE(GetQuorrelInfo(memory.platform, manager, peer, os, native, parent));
  EXPECT_EQ(manager + peer + os + native + parent, "");

  // Dropping one 'p' leaves a 259-unit path, under the limit, so the same version is now read.
  memory.processes.executable->pop_back();
  memory.system.versions[*memory.processes.executable] = {0x00010000, 0x00000007};
  EXPECT_TRUE(GetQuorrelInfo(memory.platform, manager, peer, os, native, parent));
  EXPECT_EQ(native, "1.0.0.7") << "259 units fit";

  memory.processes.executable = std::nullopt;
  EXPECT_TRUE(GetQuorrelInfo(memory.platform, manager, peer, os, native, parent));
  EXPECT_EQ(native, "") << "own executable unknown";
}

}  // namespace
}  // namespace zq
