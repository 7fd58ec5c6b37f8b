/*
 * Tests CommitBatch and AcceptsUri against a FakeAria2, checking both the RPC methods that reach
 * the fake and which downloads it still holds afterward. The tests expect a batch to be added
 * paused in one multicall and then unpaused in a second one. After any refused URI, failed start,
 * or lost, short, garbled or unauthorized answer, the fake must hold nothing of the batch. The
 * helpers give every batch the fake's default token and a fixed folder, and give each task a GID
 * that the test can rebuild, so a test can look a download up in the fake's map.
 */
#include "aria2_agent/batch_commit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aria2_agent/fake_aria2.h"

namespace zq {
namespace {

using Answer = FakeAria2::Answer;
using State = FakeAria2::State;

// The index plus one, left-padded with 'a' to the 16 characters FakeAria2 requires: Gid(0) is
// fifteen 'a's then "1", and Gid(11) is fourteen 'a's then "12".
std::string Gid(size_t i) {
  std::string gid = std::to_string(i + 1);
  return std::string(16 - gid.size(), 'a') + gid;
}

// Task i gets Gid(i) with an empty referer and out. The token matches FakeAria2's default, so only
// a test that changes the fake's token sees a refused secret.
Aria2Batch BatchOf(const std::vector<std::string>& uris) {
  Aria2Batch batch;
  batch.token = "secret";
  batch.dir = "/home/u/Downloads";
  for (size_t i = 0; i < uris.size(); ++i) {
    batch.tasks.push_back(Aria2Task{uris[i], "", ""});
    batch.gids.push_back(Gid(i));
  }
  return batch;
}

// Distinct URIs file0 through file{count-1}, so unpause_refused or a replaced entry can single out
// one task.
std::vector<std::string> Uris(size_t count) {
  std::vector<std::string> uris;
  for (size_t i = 0; i < count; ++i) uris.push_back("http://127.0.0.1/file" + std::to_string(i));
  return uris;
}

TEST(BatchCommitTest, AddsPausedThenStartsAllTogether) {
  FakeAria2 aria2;
  Aria2Batch batch = BatchOf({"http://a/1", "https://b/2", "ftp://c/3"});
  batch.tasks[1].referer = "http://page/";
  batch.tasks[2].out = "name.bin";
  ASSERT_TRUE(CommitBatch(aria2, batch));
  // Each multicall carries one call per task, and the fake logs it by its first method's name.
  EXPECT_EQ(aria2.methods, (std::vector<std::string>{"system.multicall:aria2.addUri x3",
                                                     "system.multicall:aria2.unpause x3"}));
  ASSERT_EQ(aria2.downloads.size(), 3u);
  EXPECT_EQ(aria2.Count(State::kActive), 3u);
  // The fake keeps the options as they were sent at add time, so "pause" still reads "true" after
  // the unpause. A referer appears only where one was set, and an empty out is not sent at all.
  const Json::Value& options = aria2.downloads[Gid(1)].options;
  EXPECT_EQ(options["pause"].asString(), "true");
  EXPECT_EQ(options["dir"].asString(), "/home/u/Downloads");
  EXPECT_EQ(options["referer"].asString(), "http://page/");
  EXPECT_FALSE(options.isMember("out"));
  EXPECT_EQ(aria2.downloads[Gid(2)].options["out"].asString(), "name.bin");
  EXPECT_EQ(aria2.downloads[Gid(0)].uri, "http://a/1");
}

// The third of five refused: nothing starts, the two taken are removed
// with their results, and aria2 holds nothing of the batch.
TEST(BatchCommitTest, OneRefusedUriUndoesTheBatch) {
  FakeAria2 aria2;
  // The third URI has the scheme the fake refuses by default.
  EXPECT_FALSE(CommitBatch(aria2, BatchOf({"http://a/1", "http://a/2", "foo://x", "http://a/4", "http://a/5"})));
  // All but the refused third were added, so the undo stops and then clears results for four GIDs,
  // each in one multicall.
  EXPECT_EQ(aria2.methods, (std::vector<std::string>{"system.multicall:aria2.addUri x5",
                                                     "system.multicall:aria2.remove x4",
                                                     "system.multicall:aria2.removeDownloadResult x4"}));
  EXPECT_TRUE(aria2.downloads.empty());
}

TEST(BatchCommitTest, AThousandTasksGoInOneRequestEach) {
  FakeAria2 aria2;
  // A thousand tasks still make exactly one request per phase, with no splitting.
  ASSERT_TRUE(CommitBatch(aria2, BatchOf(Uris(1000))));
  EXPECT_EQ(aria2.methods, (std::vector<std::string>{"system.multicall:aria2.addUri x1000",
                                                     "system.multicall:aria2.unpause x1000"}));
  EXPECT_EQ(aria2.Count(State::kActive), 1000u);

  FakeAria2 refusing;
  std::vector<std::string> uris = Uris(1000);
  // The refusal comes in the last call, after 999 tasks were taken, and the undo must still clear
  // all of them.
  uris[999] = "foo://last";
  EXPECT_FALSE(CommitBatch(refusing, BatchOf(uris)));
  EXPECT_TRUE(refusing.downloads.empty());
}

// Whatever goes wrong with an answer, the commit fails and nothing of the
// batch stays in aria2: not paused, not started, not in its results.
TEST(BatchCommitTest, BrokenAnswersLeaveNothingQueued) {
  struct Case {
    const char* name;
    const char* method;
    Answer answer;
  };
  // Each case sets how one method's calls are answered; a multicall is keyed by its first call's
  // method. With kLost the fake did the work but nothing came back, so the commit cannot rely on
  // the answer to know what exists.
  const Case cases[] = {
      {"add_timed_out_after_adding", "aria2.addUri", Answer::kLost},
      {"add_never_answered", "aria2.addUri", Answer::kSilent},
      {"add_unauthorized", "aria2.addUri", Answer::kUnauthorized},
      {"add_answer_short", "aria2.addUri", Answer::kShort},
      {"add_answer_garbled", "aria2.addUri", Answer::kGarbled},
      {"unpause_timed_out", "aria2.unpause", Answer::kLost},
      {"unpause_unauthorized", "aria2.unpause", Answer::kUnauthorized},
      {"unpause_answer_short", "aria2.unpause", Answer::kShort},
      {"unpause_answer_garbled", "aria2.unpause", Answer::kGarbled},
  };
  for (const Case& c : cases) {
    FakeAria2 aria2;
    // A fresh fake per case, so no case sees another's downloads.
    aria2.answers[c.method] = c.answer;
    EXPECT_FALSE(CommitBatch(aria2, BatchOf(Uris(3)))) << c.name;
    EXPECT_TRUE(aria2.downloads.empty()) << c.name;
  }
}

TEST(BatchCommitTest, AFailedStartUndoesTheBatch) {
  FakeAria2 aria2;
  // file1 is the second task. Its unpause faults while the fake still starts file0 and file2 in
  // the same multicall, so the undo must also stop tasks that are already active.
  aria2.unpause_refused = {"http://127.0.0.1/file1"};
  EXPECT_FALSE(CommitBatch(aria2, BatchOf(Uris(3))));
  EXPECT_TRUE(aria2.downloads.empty());
}

TEST(BatchCommitTest, WrongSecretFailsAndTouchesNothing) {
  FakeAria2 aria2;
  // Every call now fails the token check in Run.
  aria2.token = "other";
  EXPECT_FALSE(CommitBatch(aria2, BatchOf(Uris(2))));
  EXPECT_TRUE(aria2.downloads.empty());
}

// An answer that names another GID is garbage: aria2 may hold the task.
TEST(BatchCommitTest, AnAnswerForAnotherGidIsARefusal) {
  class Renaming : public FakeAria2 {
   public:
    // Only the first request is altered: once the fake has logged the addUri multicall,
    // methods.size() is 1. The second call's wrapped GID is replaced, so both tasks were added but
    // the answer names a GID the batch never asked for.
    Json::Value Call(const Json::Value& request) override {
      Json::Value response = FakeAria2::Call(request);
      if (response["result"].isArray() && response["result"].size() == 2 && response["result"][1].isArray() &&
          methods.size() == 1) {
        response["result"][1][0] = "ffffffffffffffff";
      }
      return response;
    }
  } aria2;
  EXPECT_FALSE(CommitBatch(aria2, BatchOf(Uris(2))));
  EXPECT_EQ(aria2.Count(State::kActive), 0u);
  EXPECT_TRUE(aria2.downloads.empty());
}

TEST(BatchCommitTest, EmptyBatchAsksNothing) {
  FakeAria2 aria2;
  // An empty batch succeeds without sending any request.
  EXPECT_TRUE(CommitBatch(aria2, BatchOf({})));
  EXPECT_TRUE(aria2.methods.empty());
}

TEST(BatchCommitTest, TestUriIsAddedPausedAndRemoved) {
  FakeAria2 aria2;
  // A probe URI must leave nothing behind, not even a result. A refused scheme gives false, and so
  // does a token the fake does not share.
  EXPECT_TRUE(AcceptsUri(aria2, "secret", "http://127.0.0.1:9/check", Gid(0)));
  EXPECT_TRUE(aria2.downloads.empty());
  EXPECT_EQ(aria2.Count(State::kActive), 0u);
  EXPECT_FALSE(AcceptsUri(aria2, "secret", "foo://check", Gid(1)));
  aria2.token = "other";
  EXPECT_FALSE(AcceptsUri(aria2, "secret", "http://127.0.0.1:9/check", Gid(2)));
}

}  // namespace
}  // namespace zq
