// Runs the Windows host, zq_ext_chrome.exe, over anonymous pipes as a
// browser does, and checks what it answers and what it leaves on disk.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/win/win_host.h"

namespace zq {
namespace {

// Each test starts with an empty BHO folder of its own.
class HostTest : public testing::Test {
 protected:
  // Creates the folder with any missing parents and deletes the five files the host reads or
  // writes there, so no test sees what an earlier one left.
  void SetUp() override {
    SHCreateDirectoryExW(nullptr, Wide(bho_).c_str(), nullptr);
    for (const char* name : {"BlackListWebsites", "BlackListPages", "ChromeCfg", "ChromeMoniterCfg", "config.ini"}) {
      DeleteFileW(Wide(bho_ + "\\" + name).c_str());
    }
  }
  const std::string bho_ = BhoFolder();
};

// As the expected strings show, each reply repeats the request's members, adds result and lists
// keys in name order; a website holding CR LF is refused and never reaches the file, which ends
// with only a.com.
TEST_F(HostTest, RepliesCarryTheRequest) {
  WinHost host;
  struct {
    const char* name;
    std::string request;
    std::string reply;
  } const cases[] = {
      {"carried_members", R"({"tabId":7,"funcName":"GetPluginEnabled"})",
       R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}],"tabId":7})"},
      {"added", R"({"funcName":"AddBlackListWebsite","paramters":["a.com"]})",
       R"({"funcName":"AddBlackListWebsite","paramters":["a.com"],"result":[{"retVal":true}]})"},
      {"line_break_refused", R"({"funcName":"AddBlackListWebsite","paramters":["b.com\r\nc.com"]})",
       R"({"funcName":"AddBlackListWebsite","paramters":["b.com\r\nc.com"],"result":[{"retVal":false}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(host.Ask(c.request), c.reply) << c.name;
  // Closing the input ends the host with exit code 1, which every test here expects.
  EXPECT_EQ(host.Finish(), 1u);
  EXPECT_EQ(ReadWhole(bho_ + "\\BlackListWebsites"), std::optional<std::string>("a.com\n"));
}

TEST_F(HostTest, AZeroLengthFrameEndsTheConversation) {
  WinHost host;
  // Four zero bytes are a length prefix of 0; the host answers with no frame and closes its
  // output, so NextReply gives (end).
  host.SendRaw(std::string(4, '\0'));
  EXPECT_EQ(host.NextReply(), "(end)");
  EXPECT_EQ(host.Finish(), 1u);
}

TEST_F(HostTest, SetFiltersKeepsAUtf16ConfigUtf16AndRefusesLineBreaks) {
  // A UTF-16LE file, byte-order mark first, holding one section line; after the refused request it
  // must still start with that mark.
  WriteWhole(bho_ + "\\config.ini", std::string("\xFF\xFE[\0x\0]\0\r\0\n\0", 12));
  WinHost host;
  const std::string refused = host.Ask(R"({"funcName":"SetFilters","paramters":["a\r\nInjected=1","b"]})");
  EXPECT_NE(refused.find(R"("retVal":false)"), std::string::npos) << refused;
  EXPECT_EQ(host.Finish(), 1u);
  const std::optional<std::string> config = ReadWhole(bho_ + "\\config.ini");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->substr(0, 2), "\xFF\xFE");
  // The start of Injected in UTF-16LE: the refused value must not have been written as a key.
  EXPECT_EQ(config->find(std::string("I\0n\0j\0", 6)), std::string::npos);
}

TEST(HostFileTest, TheExecutableCarriesItsVersion) {
  const std::wstring path = HostPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string data(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
  EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 7u);
  EXPECT_EQ(fixed->dwProductVersionLS, 7u);
}

}  // namespace
}  // namespace zq
