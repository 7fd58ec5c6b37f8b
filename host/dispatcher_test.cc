#include "host/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/little_endian.h"
#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

constexpr char kBho[] = "/home/user/.local/share/Quorrel Network/Quorrel/BHO";

class CollectingSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_ += bytes; }
  void Flush() override {}
  // Payloads of the frames written so far.
  std::vector<std::string> Frames() const {
    std::vector<std::string> frames;
    for (size_t at = 0; at + 4 <= bytes_.size();) {
      const uint32_t length = DecodeUint32LE(&bytes_[at]);
      frames.push_back(bytes_.substr(at + 4, length));
      at += 4 + length;
    }
    return frames;
  }

 private:
  std::string bytes_;
};

class DispatcherTest : public testing::Test {
 protected:
  DispatcherTest() { memory_.files.AddFolder(kBho); }

  // The reply to `request`, or "(none)".
  std::string Reply(const std::string& request, bool* stop = nullptr) {
    CHostSettings settings(memory_.platform);
    CollectingSink sink;
    const bool stopped = DispatchRequest(request, settings, sink);
    if (stop) *stop = stopped;
    const std::vector<std::string> frames = sink.Frames();
    EXPECT_LE(frames.size(), 1u);
    return frames.empty() ? "(none)" : frames[0];
  }

  std::string& File(const std::string& name) {
    return memory_.files.contents()[std::string(kBho) + "/" + name];
  }

  MemoryPlatform memory_;
};

TEST_F(DispatcherTest, BuildsRepliesFromTheRequestItself) {
  File("BlackListPages") = "a\n\xC3\xA9\n";
  struct {
    const char* name;
    std::string request;
    std::string reply;
  } const cases[] = {
      {"switch_on", R"({"funcName":"GetPluginEnabled"})",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})"},
      {"carried_members_in_key_order", R"({"z":[1,{"b":null}],"funcName":"GetPluginEnabled","a":"x"})",
       R"({"a":"x","funcName":"GetPluginEnabled","result":[{"retVal":true}],"z":[1,{"b":null}]})"},
      {"result_replaced", R"({"funcName":"GetMoniterDynamicLinks","result":7})",
       R"({"funcName":"GetMoniterDynamicLinks","result":[{"retVal":false}]})"},
      {"comments_dropped", "{/* c */\"funcName\":\"GetPluginEnabled\" // end\n}",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})"},
      {"black_list_in_file_order", R"({"funcName":"GetBlackListPages"})",
       "{\"funcName\":\"GetBlackListPages\",\"result\":[{\"retVal\":true},{\"blackList\":[\"a\",\"\xC3\xA9\"]}]}"},
      {"absent_paramters_added_as_null", R"({"funcName":"AddBlackListPage"})",
       R"({"funcName":"AddBlackListPage","paramters":null,"result":[{"retVal":true}]})"},
      {"missing_list", R"({"funcName":"GetBlackListWebsites"})",
       R"({"funcName":"GetBlackListWebsites","result":[{"retVal":false}]})"},
      {"control_characters_escaped", R"({"funcName":"GetPluginEnabled","x":"\u0001\n\"\\/"})",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}],"x":"\u0001\n\"\\/"})"},
      {"number_read_as_text", R"({"funcName":"AddBlackListWebsite","paramters":[5]})",
       R"({"funcName":"AddBlackListWebsite","paramters":[5],"result":[{"retVal":true}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Reply(c.request), c.reply) << c.name;
  EXPECT_EQ(File("BlackListWebsites"), "5\n");
}

TEST_F(DispatcherTest, RefusedRequestsGetNoReply) {
  struct {
    const char* name;
    std::string request;
  } const cases[] = {
      {"empty", ""},
      {"not_json", "{funcName"},
      {"unknown_name", R"({"funcName":"NoSuchCommand"})"},
      {"name_in_other_case", R"({"funcName":"getpluginenabled"})"},
      {"no_name", R"({"paramters":[]})"},
      {"array_root", R"(["GetPluginEnabled"])"},
      {"string_root", R"("GetPluginEnabled")"},
      {"too_deep", std::string(2000, '[') + std::string(2000, ']')},
      {"paramters_not_array", R"({"funcName":"AddBlackListPage","paramters":"x"})"},
      {"paramters_object", R"({"funcName":"AddBlackListPage","paramters":{"0":"x"}})"},
      {"text_argument_is_object", R"({"funcName":"AddBlackListPage","paramters":[{}]})"},
      {"flag_argument_is_text", R"({"funcName":"SetPluginEnabled","paramters":["yes"]})"},
      {"no_reply_command", R"({"funcName":"SetPluginEnabled","paramters":[false]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Reply(c.request), "(none)") << c.name;
  EXPECT_EQ(File("BlackListPages"), "") << "no handler ran for a refused argument";
  EXPECT_EQ(File("ChromeCfg"), "0");
}

TEST_F(DispatcherTest, OnlyChromeQuitStopsReading) {
  bool stop = false;
  EXPECT_EQ(Reply(R"({"funcName":"ChromeQuit"})", &stop), "(none)");
  EXPECT_TRUE(stop);
  EXPECT_NE(Reply(R"({"funcName":"GetPluginEnabled"})", &stop), "(none)");
  EXPECT_FALSE(stop);
}

TEST_F(DispatcherTest, OversizedReplyBecomesAFailure) {
  const std::string entry(9000, 'p');
  for (int i = 0; i < 200; ++i) File("BlackListPages") += entry + "\n";
  EXPECT_EQ(Reply(R"({"funcName":"GetBlackListPages","n":1})"),
            R"({"funcName":"GetBlackListPages","n":1,"result":[{"retVal":false}]})");
  // Even the bare failure would be too large: nothing at all.
  const std::string huge(kMaxReplyBytes, 'h');
  EXPECT_EQ(Reply(R"({"funcName":"GetBlackListPages","n":")" + huge + "\"}"), "(none)");
}

}  // namespace
}  // namespace zq
