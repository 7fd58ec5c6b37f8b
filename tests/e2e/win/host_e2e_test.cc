// What only the Windows host does with its files: the encodings of the
// shared INI files, and the version resource of the executable.
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win/win_text.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

class HostTest : public testing::Test {
 protected:
  HostTest() { tree_.CreateBho(); }
  HostTree tree_;
};

TEST_F(HostTest, SetFiltersKeepsAUtf16ConfigUtf16AndRefusesLineBreaks) {
  WriteFile(tree_.bho() + "\\config.ini", std::string("\xFF\xFE[\0x\0]\0\r\0\n\0", 12));
  Host host(tree_);
  const std::string refused = host.Ask(R"({"funcName":"SetFilters","paramters":["a\r\nInjected=1","b"]})");
  EXPECT_NE(refused.find(R"("retVal":false)"), std::string::npos) << refused;
  EXPECT_EQ(host.Finish(), 1);
  const std::optional<std::string> config = ReadFile(tree_.bho() + "\\config.ini");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(config->find(std::string("I\0n\0j\0", 6)), std::string::npos);
}

TEST(HostFileTest, TheExecutableCarriesItsVersion) {
  const std::wstring path = WinWide(Utf8ToWide(SystemPath(ZQ_HOST_PATH)));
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
