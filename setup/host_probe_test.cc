/*
 * Checks DescribeReply against a table of reply kinds and payloads, each given the exit text "exit
 * status 3" and a 5000 ms timeout. It also checks which replies let the host exit by itself. Each
 * case carries a name that is printed when an expectation fails.
 */
#include "setup/host_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace zq {
namespace {

// The kFrame cases reach the version parsing. Only a matching funcName with a string nativeVersion
// in a nonempty result array counts. Every other payload comes back after "it answered something
// else: ", cut to 80 characters.
TEST(DescribeReplyTest, SaysWhatCameOfTheProbe) {
  struct {
    const char* name;
    HostReply reply;
    std::string payload;
    bool answered;
    std::string detail;
  } const cases[] = {
      {"version", HostReply::kFrame, R"({"funcName":"GetQuorrelInfo","result":[{"nativeVersion":"1.0.0.7"}]})", true,
       "1.0.0.7"},
      {"other_function", HostReply::kFrame, R"({"funcName":"Other","result":[{"nativeVersion":"1.0.0.7"}]})", false,
       R"(it answered something else: {"funcName":"Other","result":[{"nativeVersion":"1.0.0.7"}]})"},
      {"version_not_text", HostReply::kFrame, R"({"funcName":"GetQuorrelInfo","result":[{"nativeVersion":7}]})", false,
       R"(it answered something else: {"funcName":"GetQuorrelInfo","result":[{"nativeVersion":7}]})"},
      {"empty_result", HostReply::kFrame, R"({"funcName":"GetQuorrelInfo","result":[]})", false,
       R"(it answered something else: {"funcName":"GetQuorrelInfo","result":[]})"},
      {"not_json_cut_at_80", HostReply::kFrame, std::string(100, 'x'), false,
       "it answered something else: " + std::string(80, 'x')},
      {"not_started", HostReply::kNotStarted, "", false, "the host could not be started"},
      {"ended", HostReply::kEnd, "", false, "it ended without answering (exit status 3)"},
      {"timed_out", HostReply::kTimeout, "", false, "it did not answer within 5 s"},
      {"cut_short", HostReply::kCutShort, "", false, "its answer was cut short (exit status 3)"},
      {"too_large", HostReply::kTooLarge, "", false, "it wrote something that is not a frame"},
  };
  for (const auto& c : cases) {
    // The 5000 ms timeout is what makes the timed_out case read "5 s". The exit text shows up only
    // in the ended and cut_short details.
    const HostAnswer answer = DescribeReply(c.reply, c.payload, "exit status 3", 5000);
    EXPECT_EQ(answer.answered, c.answered) << c.name;
    EXPECT_EQ(answer.detail, c.detail) << c.name;
  }
}

// A host that stayed silent past the timeout, or wrote an impossible frame length, is stopped with
// no wait. Every other outcome gets kExitWaitMs.
TEST(DescribeReplyTest, OnlyASilentOrFloodingHostIsStoppedAtOnce) {
  for (const HostReply reply : {HostReply::kNotStarted, HostReply::kFrame, HostReply::kEnd, HostReply::kCutShort}) {
    // The cast prints the enum's number, so a failing reply can be told apart.
    EXPECT_TRUE(WaitsForExit(reply)) << static_cast<int>(reply);
  }
  EXPECT_FALSE(WaitsForExit(HostReply::kTimeout));
  EXPECT_FALSE(WaitsForExit(HostReply::kTooLarge));
}

}  // namespace
}  // namespace zq
