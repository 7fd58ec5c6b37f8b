// "GetQuorrelInfo" with the download manager's agent, on the real
// executable.
#include <string>

#include "tests/e2e/manager_fixture.h"

namespace zq {
namespace {

TEST_F(QuorrelInfoTest, PeerIdComesFromTheAgent) {
  // Each case builds its own tree, manager and host, so no settings or agent log carry over to the
  // next case.
  for (const PeerIdCase& c : PeerIdCases()) {
    HostTree tree;
    TestManager manager(tree);
    manager.SetVersion("6.0");
    // The agent registered from the case's settings supplies peerId, while quorrelVersion comes
    // from SetVersion.
    Host host(tree, manager.RegisterAgent(c.settings));
    const Json::Value info = Info(host);
    EXPECT_EQ(info["peerId"].asString(), c.peer_id) << c.name;
    EXPECT_EQ(info["quorrelVersion"].asString(), "6.0") << c.name;
    EXPECT_EQ(info["retVal"], Json::Value(true)) << c.name;
    EXPECT_EQ(host.Finish(), 1);
    EXPECT_EQ(manager.AgentCalls(), c.calls) << c.name << ": one connection per request, released";
  }
}

}  // namespace
}  // namespace zq
