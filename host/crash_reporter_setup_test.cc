/*
 * Runs SetUpCrashReporter against in-memory platform and reporter doubles and compares the exact
 * sequence of reporter calls. The cases cover a cached peer ID, a peer ID that cannot be made, an
 * executable without a version, and a temporary folder too long for the report folder.
 */
#include "host/crash_reporter_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory_crash_reporter.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

constexpr char kExecutable[] = "/opt/quorrel/zq_ext_chrome";

TEST(CrashReporterSetupTest, MakesTheFourCallsInOrder) {
  // 241 characters, long enough that appending the report folder fails, which gives the empty
  // folder expected in that case.
  const std::string long_folder = "/" + std::string(240, 'x');
  struct {
    const char* name;
    std::string temp;
    PeerIdCache cached;     // the peer ID made earlier, if any
    bool peer_id_fails;     // making one fails
    bool has_version;
    std::vector<std::string> calls;
  } const cases[] = {
      {"all_known", "/tmp", "0011223344AAB001", false, true,
       {R"(SetBugReportRootDir("/tmp/Quorrel Network/zq_ext_chrome/"))", R"(SetPeerID("0011223344AAB00Q"))",
        R"(InitBugHandler("native messaging host", 0, 0, "zq_ext_chrome", "1.0.0.7"))", "SetReportShowMode(1)"}},
      {"temp_with_slash_and_no_peer_id", "/run/user/1000/", std::nullopt, true, true,
       {R"(SetBugReportRootDir("/run/user/1000/Quorrel Network/zq_ext_chrome/"))", R"(SetPeerID(""))",
        R"(InitBugHandler("native messaging host", 0, 0, "zq_ext_chrome", "1.0.0.7"))", "SetReportShowMode(1)"}},
      {"no_version", "/tmp", "0011223344AAB001", false, false,
       {R"(SetBugReportRootDir("/tmp/Quorrel Network/zq_ext_chrome/"))", R"(SetPeerID("0011223344AAB00Q"))",
        R"(InitBugHandler("native messaging host", 0, 0, "zq_ext_chrome", ""))", "SetReportShowMode(1)"}},
      // Never the temporary folder itself, which other users share.
      {"temp_too_long_for_the_folder", long_folder, "0011223344AAB001", false, true,
       {R"(SetBugReportRootDir(""))", R"(SetPeerID("0011223344AAB00Q"))",
        R"(InitBugHandler("native messaging host", 0, 0, "zq_ext_chrome", "1.0.0.7"))", "SetReportShowMode(1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform memory;
    memory.folders.temp = c.temp;
    memory.processes.executable = kExecutable;
    if (c.has_version) memory.system.versions[kExecutable] = {0x00010000, 0x00000007};
    // Making a peer ID fails through an allocation failure, so SetPeerID receives "".
    memory.devices.throw_bad_alloc = c.peer_id_fails;
    MemoryCrashReporter reporter;
    PeerIdCache peer_ids = c.cached;
    SetUpCrashReporter(memory.platform, reporter, peer_ids);
    EXPECT_EQ(reporter.calls, c.calls);
    // The cache passed in is used and left as given: the cached ID yields the expected peer ID,
    // and a failed attempt stores nothing.
    EXPECT_EQ(peer_ids, c.cached) << "the caller's cache is the one used";
  }
}

}  // namespace
}  // namespace zq
