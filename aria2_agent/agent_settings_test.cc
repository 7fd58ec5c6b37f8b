/*
 * Checks that ParseAgentSettings reads keys only inside [aria2] and ignores comments and the case
 * of sections and keys. It also checks that any bad value or text falls back to the defaults, and
 * which hosts IsLoopbackAddress admits.
 */
#include "aria2_agent/agent_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace zq {
namespace {

TEST(AgentSettingsTest, ReadsEveryKey) {
  // The rpc-port=1 under [other] and the # line are skipped, and the CRLF after "[ Aria2 ]" is
  // trimmed away, so only 17000 takes effect.
  const AgentSettings settings = ParseAgentSettings(
      "; comment\n[other]\nrpc-port=1\n[ Aria2 ]\r\n RPC-Port = 17000 \r\nrpc-host=127.0.0.2\n"
      "secret-file=/s/secret\ndownload-folder=/d/Downloads\nstart-aria2=No\nreferer-field=2\nout-field=6\n"
      "# rpc-port=5\n");
  EXPECT_EQ(settings.rpc_port, 17000);
  EXPECT_EQ(settings.rpc_host, "127.0.0.2");
  EXPECT_EQ(settings.secret_file, "/s/secret");
  EXPECT_EQ(settings.download_folder, "/d/Downloads");
  EXPECT_FALSE(settings.start_aria2);
  EXPECT_EQ(settings.referer_field, 2);
  EXPECT_EQ(settings.out_field, 6);
}

// Bad values keep their defaults; a text that is no INI gives them all.
TEST(AgentSettingsTest, BadTextKeepsTheDefaults) {
  // Each text is parsed on its own, and none of them sets a field: its values are refused by their
  // keys or lie outside [aria2].
  const char* const texts[] = {
      "",
      "rpc-port=17000\n",  // outside the section
      "[aria2]\nrpc-port=0\nrpc-port=65536\nrpc-port=-1\nrpc-port=12ab\nrpc-port=99999999999999\nrpc-port=\n",
      "[aria2]\nrpc-host=192.168.1.2\nrpc-host=example.org\nrpc-host=127.0.0\nrpc-host=127.0.0.256\n"
      "rpc-host=localhost\nrpc-host=\n",
      "[aria2]\nsecret-file=relative/path\ndownload-folder=~/Downloads\nstart-aria2=maybe\n",
      "[aria2]\nreferer-field=1\nreferer-field=7\nout-field=two\nout-field=\n",
      "[aria2\nrpc-port=17000\n",
      "\xff\xfe[\0aria2]\n=\n==\n[]\n",
      "[aria2]\nrpc-port",
  };
  const AgentSettings defaults;
  for (const char* text : texts) {
    const AgentSettings settings = ParseAgentSettings(text);
    EXPECT_EQ(settings.rpc_port, kDefaultRpcPort) << text;
    EXPECT_EQ(settings.rpc_host, "127.0.0.1") << text;
    EXPECT_TRUE(settings.secret_file.empty()) << text;
    EXPECT_TRUE(settings.download_folder.empty()) << text;
    EXPECT_TRUE(settings.start_aria2) << text;
    EXPECT_EQ(settings.referer_field, 0) << text;
    EXPECT_EQ(settings.out_field, 0) << text;
  }
}

TEST(AgentSettingsTest, LoopbackAddresses) {
  for (const char* host : {"127.0.0.1", "127.255.0.9", "::1"}) EXPECT_TRUE(IsLoopbackAddress(host)) << host;
  // Rejected: a wrong first part, too many or empty parts, names, other IPv6 forms, and a trailing
  // space, which the function does not trim.
  for (const char* host : {"", "128.0.0.1", "0.0.0.0", "127.0.0.1.5", "127..0.1", "localhost", "::", "::2",
                           "127.0.0.1 "}) {
    EXPECT_FALSE(IsLoopbackAddress(host)) << host;
  }
}

}  // namespace
}  // namespace zq
