// Requests the dispatcher refuses or reshapes, on the real executable.
#include <string>

#include "platform/frame_client.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

// Every test starts with the bho folder made, the folder the tests below write and check the
// settings files in.
class DispatchTest : public testing::Test {
 protected:
  DispatchTest() { tree_.CreateBho(); }
  HostTree tree_;
};

TEST_F(DispatchTest, BadRequestsGetNoReplyAndReadingGoesOn) {
  Host host(tree_);
  // Malformed JSON, 2000 levels of nesting both closed and unclosed, requests that are not
  // objects, parameters of the wrong shape, and names that differ from a known one only in case or
  // by a suffix.
  const std::string cases[] = {
      "not json",
      "{\"funcName\":",
      std::string(2000, '[') + std::string(2000, ']'),
      std::string(2000, '['),
      R"(["GetPluginEnabled"])",
      R"(42)",
      R"({"funcName":"AddBlackListPage","paramters":"x"})",
      R"({"funcName":"AddBlackListPage","paramters":[[1]]})",
      R"({"funcName":"SetPluginEnabled","paramters":["yes"]})",
      R"({"funcName":"getpluginenabled"})",
      R"({"funcName":"GetQuorrelInfoX"})",
  };
  for (const std::string& request : cases) host.ExpectNoReply(request);
  EXPECT_EQ(host.Finish(), 1);
  // The refused requests must leave no files behind.
  EXPECT_FALSE(FileExists(tree_.bho() + "/BlackListPages"));
  EXPECT_FALSE(FileExists(tree_.bho() + "/ChromeCfg"));
}

TEST_F(DispatchTest, RepliesCarryTheRequest) {
  Host host(tree_);
  // The expected replies echo every member of the request in name order, drop its comments,
  // replace any result, and add "paramters":null when it was absent.
  struct {
    const char* name;
    std::string request;
    std::string reply;
  } const cases[] = {
      {"comments", "// lead\n{/* name */ \"funcName\": /* value */ \"GetPluginEnabled\" // end\n}",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})"},
      {"carried_members", R"({"tabId":7,"funcName":"GetPluginEnabled","extra":{"k":[true,null,1.5]}})",
       R"({"extra":{"k":[true,null,1.5]},"funcName":"GetPluginEnabled","result":[{"retVal":true}],"tabId":7})"},
      {"result_replaced", R"({"funcName":"GetPluginEnabled","result":[{"retVal":false},{"value":1}]})",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})"},
      {"absent_paramters", R"({"funcName":"AddBlackListWebsite"})",
       R"({"funcName":"AddBlackListWebsite","paramters":null,"result":[{"retVal":true}]})"},
      {"extra_paramters_ignored", R"({"funcName":"AddBlackListWebsite","paramters":["a",{"x":1}]})",
       R"({"funcName":"AddBlackListWebsite","paramters":["a",{"x":1}],"result":[{"retVal":true}]})"},
      {"line_break_refused", R"({"funcName":"AddBlackListWebsite","paramters":["b.com\r\nc.com"]})",
       R"({"funcName":"AddBlackListWebsite","paramters":["b.com\r\nc.com"],"result":[{"retVal":false}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(host.Ask(c.request), c.reply) << c.name;
  EXPECT_EQ(host.Finish(), 1);
  // The call without paramters is expected to add an empty line and the call with extra parameters
  // the line a; the entry with a line break adds nothing.
  EXPECT_EQ(ReadFile(tree_.bho() + "/BlackListWebsites"), "\na\n");
}

TEST_F(DispatchTest, ReplyTooLargeForTheBrowserBecomesAFailure) {
  std::string list;
  // 120 lines of 9001 bytes make 1,080,120 bytes, more than the 1 MiB a browser frame takes, so
  // the list cannot go out.
  for (int i = 0; i < 120; ++i) list += std::string(9000, static_cast<char>('a' + i % 26)) + "\n";
  WriteFile(tree_.bho() + "/BlackListPages", list);
  Host host(tree_);
  // The failure keeps the request's id, and the next request is answered as usual.
  EXPECT_EQ(host.Ask(R"({"funcName":"GetBlackListPages","id":3})"),
            R"({"funcName":"GetBlackListPages","id":3,"result":[{"retVal":false}]})");
  EXPECT_EQ(host.Ask(R"({"funcName":"GetPluginEnabled"})"),
            R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})");
  EXPECT_EQ(host.Finish(), 1);
}

// Browsers take frames of up to 1 MiB from the host: one of exactly that size
// goes out whole, one byte more is answered with a bare failure.
TEST_F(DispatchTest, AReplyOfExactlyOneMebibyteGoesOutWhole) {
  const std::string prefix = R"({"funcName":"GetBlackListPages","result":[{"retVal":true},{"blackList":[")";
  const std::string suffix = R"("]}]})";
  // The entry length that makes the reply exactly kBrowserFrameLimit bytes; one more byte gives
  // the smallest reply that must be refused.
  const size_t fits = kBrowserFrameLimit - prefix.size() - suffix.size();
  for (const size_t length : {fits, fits + 1}) {
    const std::string entry(length, 'x');
    WriteFile(tree_.bho() + "/BlackListPages", entry + "\n");
    // A new host for each length, started after the list file is written.
    Host host(tree_);
    const std::string reply = host.Ask(R"({"funcName":"GetBlackListPages"})");
    if (length == fits) {
      EXPECT_EQ(reply.size(), size_t{kBrowserFrameLimit});
      EXPECT_EQ(reply, prefix + entry + suffix);
    } else {
      EXPECT_EQ(reply, R"({"funcName":"GetBlackListPages","result":[{"retVal":false}]})");
    }
    EXPECT_EQ(host.Finish(), 1);
  }
}

}  // namespace
}  // namespace zq
