// The download chain on Linux: the real host hands "DownLoadByQuorrel" to
// libzq_aria2_agent.so, which hands it to the real aria2c, which fetches
// from a server on 127.0.0.1. Each test has a tree, a port and an aria2 of
// its own, stopped when it ends.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/aria2/aria2_fixture.h"
#include "tests/aria2/file_server.h"
#include "tests/e2e/request_texts.h"

namespace zq {
namespace {

const char kAlive[] = R"({"funcName":"GetPluginEnabled"})";
const char kAliveReply[] = R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})";

class Aria2E2eTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileExists("/usr/bin/aria2c")) << "aria2c is missing: run scripts/install-deps.sh";
  }

  // Sends each request to one host, then checks that it still answers.
  void RunHost(const std::vector<std::string>& texts, const std::vector<std::string>& extra = {}) {
    Host host(tree_.host_tree(), tree_.Environment(extra));
    for (const std::string& text : texts) host.ExpectNoReply(DownloadRequest(text));
    EXPECT_EQ(host.Ask(kAlive), kAliveReply);
    EXPECT_EQ(host.Finish(), 1);
  }

  const std::map<std::string, std::string> files_ = {{"/one.bin", TestContent(300000, 1)},
                                                      {"/two.bin", TestContent(70000, 2)},
                                                      {"/three.bin", TestContent(1, 3)}};
  FileServer server_{files_};
  Aria2Tree tree_;
};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// One link, to a download folder that does not exist yet: aria2 makes it.
// The secret stays in files of mode 0600, never on a command line.
TEST_F(Aria2E2eTest, OneUrlIsDownloaded) {
  RunHost({server_.Url("/one.bin")});
  EXPECT_TRUE(tree_.WaitForDownload("one.bin", files_.at("/one.bin")));
  EXPECT_EQ(tree_.DownloadedFiles(), std::vector<std::string>{"one.bin"});

  const std::string secret = ReadFile(tree_.secret_path()).value_or("");
  ASSERT_GE(secret.size(), 32u);
  EXPECT_EQ(ModeOf(tree_.secret_path()), 0600u);
  EXPECT_EQ(ModeOf(tree_.conf_path()), 0600u);
  const std::vector<long> pids = tree_.Aria2Pids();
  ASSERT_EQ(pids.size(), 1u) << "aria2 runs on after the host";
  const std::string command_line = ReadFile("/proc/" + std::to_string(pids[0]) + "/cmdline").value_or("");
  EXPECT_EQ(command_line.find(secret.substr(0, 32)), std::string::npos) << "the secret is on the command line";
  EXPECT_EQ(command_line, "/usr/bin/aria2c" + std::string(1, '\0') + "--conf-path=" + tree_.conf_path() + '\0');
}

TEST_F(Aria2E2eTest, BatchOfThreeIsDownloaded) {
  RunHost({BatchText({server_.Url("/one.bin"), server_.Url("/two.bin"), server_.Url("/three.bin")})});
  for (const char* name : {"one.bin", "two.bin", "three.bin"}) {
    EXPECT_TRUE(tree_.WaitForDownload(name, files_.at(std::string("/") + name))) << name;
  }
  EXPECT_EQ(tree_.DownloadedFiles(), (std::vector<std::string>{"one.bin", "three.bin", "two.bin"}));
}

// aria2 refuses the malformed link: the two it took are removed before
// anything starts, so it holds nothing of the batch and no file is made.
TEST_F(Aria2E2eTest, ABatchWithARefusedUriLeavesNothing) {
  const std::vector<std::string> urls = {server_.Url("/one.bin"), "http://[malformed", server_.Url("/two.bin")};
  RunHost({BatchText(urls)});
  ASSERT_EQ(tree_.Aria2Pids().size(), 1u) << "aria2 was started for the batch";
  EXPECT_EQ(tree_.HeldUris(), std::vector<std::string>{});
  EXPECT_EQ(tree_.DownloadedFiles(), std::vector<std::string>{});
  EXPECT_EQ(server_.Requests("/one.bin") + server_.Requests("/two.bin"), 0);

  EXPECT_EQ(tree_.DirectCommit(urls), 0) << "the commit answers the refusal";
  EXPECT_EQ(tree_.HeldUris(), std::vector<std::string>{});
  EXPECT_EQ(tree_.DirectCommit({server_.Url("/two.bin")}), 1);
  EXPECT_TRUE(tree_.WaitForDownload("two.bin", files_.at("/two.bin")));
}

// A thousand links in one batch, the last refused: the real aria2 takes
// the 999 paused and gives them all up again.
TEST_F(Aria2E2eTest, AThousandLinksWithTheLastRefusedLeaveNothing) {
  std::vector<std::string> urls;
  for (int i = 0; i < 999; ++i) urls.push_back(server_.Url("/missing" + std::to_string(i) + ".bin"));
  urls.push_back("http://[malformed");
  EXPECT_EQ(tree_.DirectCommit(urls), 0);
  ASSERT_EQ(tree_.Aria2Pids().size(), 1u);
  EXPECT_EQ(tree_.HeldUris(), std::vector<std::string>{});
  EXPECT_EQ(server_.Requests("/missing0.bin"), 0);

  urls.back() = server_.Url("/one.bin");
  EXPECT_EQ(tree_.DirectCommit(urls), 1);
  EXPECT_TRUE(tree_.WaitForDownload("one.bin", files_.at("/one.bin")));
}

// No aria2 answers and none may be started: the commit fails, the host
// goes on.
TEST_F(Aria2E2eTest, WithoutAria2TheCommitFails) {
  const std::string empty_bin = tree_.host_tree().root() + "/empty-bin";
  MakeFolders(empty_bin);
  const std::vector<std::string> no_aria2c = {"PATH=" + empty_bin};
  EXPECT_EQ(tree_.DirectCommit({server_.Url("/one.bin")}, no_aria2c), 0);
  RunHost({server_.Url("/one.bin")}, no_aria2c);

  tree_.WriteSettings("start-aria2=no\n");
  EXPECT_EQ(tree_.DirectCommit({server_.Url("/one.bin")}), 0);
  const Json::Value report = tree_.DirectCheckSetup();
  EXPECT_FALSE(report["rpc"].asBool());
  EXPECT_FALSE(report["accepted"].asBool());
  EXPECT_EQ(report["aria2c"].asString(), "/usr/bin/aria2c");

  EXPECT_TRUE(tree_.Aria2Pids().empty());
  EXPECT_EQ(tree_.DownloadedFiles(), std::vector<std::string>{});
  EXPECT_EQ(server_.Requests("/one.bin"), 0);
}

TEST_F(Aria2E2eTest, Aria2KilledBetweenBatchesIsStartedAgain) {
  RunHost({server_.Url("/one.bin")});
  EXPECT_TRUE(tree_.WaitForDownload("one.bin", files_.at("/one.bin")));
  const std::vector<long> first = tree_.Aria2Pids();
  ASSERT_EQ(first.size(), 1u);
  tree_.StopAria2();

  RunHost({server_.Url("/two.bin")});
  EXPECT_TRUE(tree_.WaitForDownload("two.bin", files_.at("/two.bin")));
  const std::vector<long> second = tree_.Aria2Pids();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second, first);
}

// Something that is not aria2 holds the port: one that never answers, one
// that answers no HTTP, one that answers JSON that is no aria2's. The
// commit fails within the agent's bounds and no aria2 is started.
TEST_F(Aria2E2eTest, APortHeldByAnotherProgramFailsTheCommit) {
  const std::string json_body = R"({"result":"hello"})";
  const char* const answers[] = {"", "garbage\r\n\r\n",
                                 "HTTP/1.1 200 OK\r\nContent-Length: 18\r\n\r\n{\"result\":\"hello\"}"};
  for (const char* answer : answers) {
    FakeService service(answer);
    tree_.WriteSettings("", service.port());
    EXPECT_EQ(tree_.DirectCommit({server_.Url("/one.bin")}), 0) << answer;
    EXPECT_FALSE(tree_.DirectCheckSetup()["rpc"].asBool()) << answer;
    if (*answer == '\0') RunHost({server_.Url("/one.bin")});
    EXPECT_TRUE(tree_.Aria2Pids().empty()) << answer;
  }
  EXPECT_EQ(server_.Requests("/one.bin"), 0);
}

// A secret file others may read is refused, and nothing is started or
// queued; made private again, it is used.
TEST_F(Aria2E2eTest, ASecretFileOthersMayReadIsRefused) {
  MakeFolders(tree_.config_home() + "/quorrel");
  WriteFile(tree_.secret_path(), "0123456789abcdef0123456789abcdef\n");
  chmod(tree_.secret_path().c_str(), 0644);
  EXPECT_EQ(tree_.DirectCommit({server_.Url("/one.bin")}), 0);
  RunHost({server_.Url("/one.bin")});
  EXPECT_TRUE(tree_.Aria2Pids().empty());
  EXPECT_FALSE(FileExists(tree_.conf_path()));
  EXPECT_EQ(tree_.DownloadedFiles(), std::vector<std::string>{});

  chmod(tree_.secret_path().c_str(), 0600);
  EXPECT_EQ(tree_.DirectCommit({server_.Url("/one.bin")}), 1);
  EXPECT_TRUE(tree_.WaitForDownload("one.bin", files_.at("/one.bin")));
}

// The setup check starts aria2 and asks it about a test link, which it
// adds paused and removes at once: nothing is fetched or kept.
TEST_F(Aria2E2eTest, CheckSetupDownloadsNothing) {
  const Json::Value report = tree_.DirectCheckSetup();
  EXPECT_EQ(report["aria2c"].asString(), "/usr/bin/aria2c");
  EXPECT_TRUE(report["rpc"].asBool());
  EXPECT_FALSE(report["version"].asString().empty());
  EXPECT_TRUE(report["accepted"].asBool()) << report["detail"].asString();
  EXPECT_EQ(tree_.HeldUris(), std::vector<std::string>{});
  EXPECT_EQ(tree_.DownloadedFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zq
