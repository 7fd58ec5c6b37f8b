// What only the Windows host does with its files: the encodings of the
// shared INI files.
#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace zq
