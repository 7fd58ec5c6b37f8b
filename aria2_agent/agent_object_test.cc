/*
 * Drives AgentObject through Invoke the way the host does: FakeLink scripts settings and
 * reachability, and FakeAria2 records what reaches aria2. Helpers build argument arrays last to
 * first, so each test can be read in declared order. AddTaskArgs keeps the texts in a vector the
 * caller owns, because each string variant only points into it. The tests check lookup, committing
 * a batch once, dropping the queue on refusal or when aria2 is missing, argument checks that leave
 * result and queue untouched, field mapping with sanitising, and the setup report.
 */
#include "aria2_agent/agent_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aria2_agent/fake_aria2.h"
#include "aria2_agent/fake_link.h"

namespace zq {
namespace {

// The variant points into `text` without copying it, so `text` must outlive every use of the
// returned value.
qa_variant Str(const std::string& text) {
  return qa_variant{QA_VT_STRING, 0, text.c_str(), static_cast<uint32_t>(text.size())};
}
qa_variant Int(int32_t value) { return qa_variant{QA_VT_INT32, value, nullptr, 0}; }
qa_variant Empty() { return qa_variant{QA_VT_EMPTY, 0, nullptr, 0}; }

// Task fields 2..6 of one task, as the host fills them.
struct Fields {
  std::string f2, f3, f4, f5, f6;
};

// AddTask4's arguments last to first, as the host passes them. The texts
// live in `keep`.
std::vector<qa_variant> AddTaskArgs(std::vector<std::string>& keep, const std::string& url, const Fields& f = {}) {
  // The texts are in declared order minus the three numbers; f6 comes before f5 because AddTask4
  // declares field 6 before field 5, and kFieldArgument maps them back.
  keep = {url, f.f2, "", f.f3, "header", f.f4, f.f6, f.f5};
  // Eleven declared arguments: url, f2, empty, f3, header, the numbers -1, 0, -1 at declared 5..7,
  // then f4, f6, f5, matching the kinds AddTask checks.
  const std::vector<qa_variant> declared = {Str(keep[0]), Str(keep[1]), Str(keep[2]), Str(keep[3]), Str(keep[4]),
                                            Int(-1),      Int(0),       Int(-1),      Str(keep[5]), Str(keep[6]),
                                            Str(keep[7])};
  // Reversed because Invoke takes args last to first: args[0] ends up as f5's text and args[10] as
  // the URL.
  return std::vector<qa_variant>(declared.rbegin(), declared.rend());
}

int32_t Id(const char* name) {
  int32_t id = -1;
  // EXPECT rather than ASSERT, so a missing name is recorded and -1 comes back, which Invoke then
  // rejects as an unknown id.
  EXPECT_TRUE(AgentObject::LookUp(name, &id)) << name;
  return id;
}

class AgentObjectTest : public testing::Test {
 protected:
  int32_t Add(const std::string& url, const Fields& fields = {}) {
    std::vector<std::string> keep;
    const std::vector<qa_variant> args = AddTaskArgs(keep, url, fields);
    // A null result is allowed, since AddTask4 writes none.
    return agent_.Invoke(Id("AddTask4"), args.data(), 11, nullptr);
  }
  // CommitTasks4(0, 0)'s answer; -1 when the call failed.
  int32_t Commit() {
    const qa_variant args[] = {Int(0), Int(0)};
    qa_variant result = Empty();
    // A failed call and a non-integer answer both become -1, which differs from the 0 and 1 a
    // commit can answer.
    if (agent_.Invoke(Id("CommitTasks4"), args, 2, &result) != 0 || result.type != QA_VT_INT32) return -1;
    return result.int_value;
  }

  // Members are built in declaration order, so aria2_ must come before link_ and link_ before
  // agent_; each holds a reference to the one above it.
  FakeAria2 aria2_;
  FakeLink link_{aria2_};
  AgentObject agent_{link_};
};

TEST_F(AgentObjectTest, LooksUpItsMethodsOnly) {
  int32_t id = 0;
  std::vector<int32_t> ids;
  for (const char* name : {"GetInfo", "AddTask4", "CommitTasks4", "CancelTasks", "CheckSetup"}) {
    ASSERT_TRUE(AgentObject::LookUp(name, &id)) << name;
    ids.push_back(id);
  }
  // Ids follow the Method enum from 1, so 0 is never a valid id.
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(AgentObject::LookUp("addtask4", &id));
  EXPECT_EQ(id, 2);
  // Only whole names match: a prefix, a longer name or a trailing space differs in length and
  // fails.
  for (const char* name : {"", "AddTask", "AddTask44", "Commit", "GetInfo "}) {
    EXPECT_FALSE(AgentObject::LookUp(name, &id)) << name;
  }
  EXPECT_TRUE(IsAgentClassId("{6f1c2a4e-8b3d-4e5f-9a61-2d7c0b9e4a13}"));
  // The class id must keep its braces; only case is ignored.
  EXPECT_FALSE(IsAgentClassId("6F1C2A4E-8B3D-4E5F-9A61-2D7C0B9E4A13"));
}

TEST_F(AgentObjectTest, CommitsTheQueuedBatchOnce) {
  ASSERT_EQ(Add("http://h/a.zip"), 0);
  ASSERT_EQ(Add("http://h/b.zip"), 0);
  EXPECT_EQ(agent_.queued(), 2u);
  EXPECT_EQ(Commit(), 1);
  std::vector<std::string> started = aria2_.ActiveUris();
  // Sorted so the check does not depend on the order the fake reports.
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<std::string>{"http://h/a.zip", "http://h/b.zip"}));
  EXPECT_EQ(agent_.queued(), 0u);
  // Nothing is left to hand over twice; an empty commit asks aria2 nothing.
  EXPECT_EQ(Commit(), 1);
  EXPECT_EQ(link_.connects, 1);
  EXPECT_EQ(aria2_.downloads.size(), 2u);
}

TEST_F(AgentObjectTest, ARefusedBatchAnswersZeroAndIsDropped) {
  // The third URI has a scheme the test expects aria2 to refuse; all five go into one batch.
  for (const char* url : {"http://h/1", "http://h/2", "foo://x", "http://h/4", "http://h/5"}) ASSERT_EQ(Add(url), 0);
  // All or nothing: one refusal answers 0, and CommitBatch removes whatever aria2 took, so no
  // download is left.
  EXPECT_EQ(Commit(), 0);
  EXPECT_TRUE(aria2_.downloads.empty());
  EXPECT_EQ(agent_.queued(), 0u);
}

TEST_F(AgentObjectTest, NoAria2FailsTheCommitAndDropsTheQueue) {
  link_.reachable = false;
  ASSERT_EQ(Add("http://h/a.zip"), 0);
  // Commit swaps the queue out before connecting, so the queue is empty even though the commit
  // failed.
  EXPECT_EQ(Commit(), 0);
  EXPECT_EQ(agent_.queued(), 0u);
}

TEST_F(AgentObjectTest, CancelDropsTheQueue) {
  ASSERT_EQ(Add("http://h/a.zip"), 0);
  qa_variant result = Int(99);
  // Null args are fine with a count of 0, because Invoke rejects null only when arg_count is above
  // 0.
  EXPECT_EQ(agent_.Invoke(Id("CancelTasks"), nullptr, 0, &result), 0);
  EXPECT_EQ(result.type, QA_VT_EMPTY);
  EXPECT_EQ(agent_.queued(), 0u);
  EXPECT_EQ(Commit(), 1);
  // After the cancel nothing is queued, so the commit answers 1 without connecting.
  EXPECT_EQ(link_.connects, 0);
}

TEST_F(AgentObjectTest, PeerIdIsEmpty) {
  const std::string name = "PeerID";
  const qa_variant args[] = {Str(name)};
  // Seeded with another kind, so the checks show that Invoke replaced it with an empty string.
  qa_variant result = Int(5);
  ASSERT_EQ(agent_.Invoke(Id("GetInfo"), args, 1, &result), 0);
  EXPECT_EQ(result.type, QA_VT_STRING);
  EXPECT_EQ(result.text_bytes, 0u);
}

// Calls of the wrong shape fail, leave the result as it was and change
// nothing queued.
TEST_F(AgentObjectTest, CallsOfTheWrongShapeFail) {
  // One task is queued first, so each case can show that the queue neither lost it nor gained
  // another.
  ASSERT_EQ(Add("http://h/queued"), 0);
  std::vector<std::string> keep;
  const std::vector<qa_variant> task = AddTaskArgs(keep, "http://h/x");
  const std::string text = "PeerID";
  const qa_variant one_text[] = {Str(text)};
  const qa_variant two_ints[] = {Int(0), Int(0)};
  const qa_variant int_and_text[] = {Int(0), Str(text)};
  const qa_variant one_int[] = {Int(1)};
  // A string with a byte count but no pointer fails IsText.
  const qa_variant null_text[] = {qa_variant{QA_VT_STRING, 0, nullptr, 3}};
  const qa_variant unknown_kind[] = {qa_variant{7, 0, nullptr, 0}};
  std::vector<qa_variant> int_url = task;
  // args[10] is the URL in last-to-first order, so this turns the URL into a number.
  int_url[10] = Int(3);
  std::vector<qa_variant> text_number = task;
  // args[4] is declared argument 6, one of the three numbers, now given as text.
  text_number[4] = Str(text);
  std::vector<qa_variant> twelve = task;
  twelve.push_back(Str(text));

  struct Case {
    const char* name;
    int32_t id;
    const qa_variant* args;
    uint32_t count;
  };
  // addtask_ten drops args[0], the last declared argument; args_missing passes null with a count
  // of 11, which Invoke refuses before it looks at the id.
  const Case cases[] = {
      {"unknown_id", 0, nullptr, 0},
      {"id_past_the_end", 6, nullptr, 0},
      {"negative_id", -1, one_text, 1},
      {"getinfo_without_name", 1, nullptr, 0},
      {"getinfo_number", 1, one_int, 1},
      {"getinfo_null_text", 1, null_text, 1},
      {"getinfo_unknown_kind", 1, unknown_kind, 1},
      {"getinfo_two", 1, two_ints, 2},
      {"addtask_ten", 2, task.data() + 1, 10},
      {"addtask_twelve", 2, twelve.data(), 12},
      {"addtask_none", 2, nullptr, 0},
      {"addtask_number_url", 2, int_url.data(), 11},
      {"addtask_text_for_number", 2, text_number.data(), 11},
      {"commit_none", 3, nullptr, 0},
      {"commit_one", 3, one_int, 1},
      {"commit_text", 3, int_and_text, 2},
      {"cancel_one", 4, one_int, 1},
      {"check_one", 5, one_text, 1},
      {"args_missing", 2, nullptr, 11},
  };
  for (const Case& c : cases) {
    // 77 is a marker: each failing path returns before writing result.
    qa_variant result = Int(77);
    EXPECT_NE(agent_.Invoke(c.id, c.args, c.count, &result), 0) << c.name;
    EXPECT_EQ(result.type, QA_VT_INT32) << c.name;
    EXPECT_EQ(result.int_value, 77) << c.name;
    EXPECT_EQ(agent_.queued(), 1u) << c.name;
  }
  // No case reached aria2, including check_one, which fails on its argument count before
  // connecting.
  EXPECT_TRUE(aria2_.methods.empty());
}

// The settings may name task fields for the referring page and the file
// name; what could leave the download folder or break a header is dropped.
TEST_F(AgentObjectTest, FieldsBecomeRefererAndFileName) {
  const Fields fields{"two", "three", "four", "five", "six"};
  // Each round uses a fresh fake and agent so the settings can differ; out_field is the next
  // field, with 6 going back to 2. For example, field 4 takes the referer from "four" and the file
  // name from "five".
  for (int field = 2; field <= 6; ++field) {
    FakeAria2 aria2;
    FakeLink link(aria2);
    link.settings.referer_field = field;
    link.settings.out_field = field == 6 ? 2 : field + 1;
    AgentObject agent(link);
    std::vector<std::string> keep;
    const std::vector<qa_variant> args = AddTaskArgs(keep, "http://h/a", fields);
    ASSERT_EQ(agent.Invoke(Id("AddTask4"), args.data(), 11, nullptr), 0);
    const qa_variant commit[] = {Int(0), Int(0)};
    ASSERT_EQ(agent.Invoke(Id("CommitTasks4"), commit, 2, nullptr), 0);
    ASSERT_EQ(aria2.downloads.size(), 1u);
    const Json::Value& options = aria2.downloads.begin()->second.options;
    const char* const names[] = {"two", "three", "four", "five", "six"};
    // Indexed by field - 2, the same way Commit indexes QueuedTask::fields.
    EXPECT_EQ(options["referer"].asString(), names[field - 2]) << field;
    EXPECT_EQ(options["out"].asString(), names[link.settings.out_field - 2]) << field;
    EXPECT_EQ(options["dir"].asString(), "/home/u/Downloads");
  }

  struct Case {
    std::string referer, out, expected_referer, expected_out;
  };
  // A referer with any control character is dropped whole; a file name keeps only its part after
  // the last / or \, and "..", "." or a control character leaves no name at all.
  const Case cases[] = {
      {"http://page/", "a.zip", "http://page/", "a.zip"},
      {"http://page/\r\nX-Evil: 1", "../../.profile", "", ".profile"},
      {"", "/etc/passwd", "", "passwd"},
      {"x", "..", "x", ""},
      {"x", "dir\\name.txt", "x", "name.txt"},
      {"x", "line\nbreak", "x", ""},
  };
  link_.settings.referer_field = 2;
  link_.settings.out_field = 3;
  for (const Case& c : cases) {
    // Cleared so that begin() is this round's download.
    aria2_.downloads.clear();
    ASSERT_EQ(Add("http://h/b", Fields{c.referer, c.out, "", "", ""}), 0);
    ASSERT_EQ(Commit(), 1);
    ASSERT_EQ(aria2_.downloads.size(), 1u);
    const Json::Value& options = aria2_.downloads.begin()->second.options;
    EXPECT_EQ(options["referer"].asString(), c.expected_referer) << c.referer;
    EXPECT_EQ(options["out"].asString(), c.expected_out) << c.out;
    // An empty file name is left out of the options rather than sent empty.
    EXPECT_EQ(options.isMember("out"), !c.expected_out.empty()) << c.out;
  }
}

TEST_F(AgentObjectTest, CheckSetupReportsWithoutDownloading) {
  qa_variant result = Empty();
  ASSERT_EQ(agent_.Invoke(Id("CheckSetup"), nullptr, 0, &result), 0);
  ASSERT_EQ(result.type, QA_VT_STRING);
  Json::Value report;
  ASSERT_TRUE(Json::Reader().parse(std::string(result.text, result.text_bytes), report));
  EXPECT_EQ(report["aria2c"].asString(), "/usr/bin/aria2c");
  EXPECT_TRUE(report["rpc"].asBool());
  EXPECT_EQ(report["version"].asString(), "1.37.0");
  EXPECT_TRUE(report["accepted"].asBool());
  EXPECT_FALSE(report["detail"].asString().empty());
  // AcceptsUri adds its probe paused and discards it at once, so nothing stays in the fake.
  EXPECT_TRUE(aria2_.downloads.empty());
  // The report is written with no indentation, so it is a single line.
  EXPECT_EQ(std::string(result.text, result.text_bytes).find('\n'), std::string::npos);

  link_.reachable = false;
  // With aria2 unreachable the call still succeeds; accepted is false without any probe, because
  // the endpoint is null.
  ASSERT_EQ(agent_.Invoke(Id("CheckSetup"), nullptr, 0, &result), 0);
  ASSERT_TRUE(Json::Reader().parse(std::string(result.text, result.text_bytes), report));
  EXPECT_FALSE(report["rpc"].asBool());
  EXPECT_FALSE(report["accepted"].asBool());
  // With no endpoint, detail is copied straight from the connection.
  EXPECT_EQ(report["detail"].asString(), "no aria2 answers");
}

}  // namespace
}  // namespace zq
