// The fixture of the framing tests, shared by the tests both systems run
// and the tests of Linux alone, under one suite name.
#ifndef ZQ_TESTS_E2E_FRAMING_FIXTURE_H_
#define ZQ_TESTS_E2E_FRAMING_FIXTURE_H_

#include <string>

#include "tests/e2e/host_process.h"

namespace zq {

inline const std::string kProbe = R"({"funcName":"GetPluginEnabled"})";
inline const std::string kProbeReply = R"({"funcName":"GetPluginEnabled","result":[{"retVal":true}]})";

class FramingTest : public testing::Test {
 protected:
  HostTree tree_;
};

}  // namespace zq

#endif  // ZQ_TESTS_E2E_FRAMING_FIXTURE_H_
