/*
 * Runs the handoff against the in-memory automation, which records each call as text, and compares
 * the whole list of calls. The list covers the open and method lookups, each AddTask4 with its
 * arguments, the commit or cancel, and the release and uninitialise at the end. The answer hook
 * lets a test set results or make a method fail.
 */
#include "bridge/download_handoff.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

using Calls = std::vector<std::string>;

// The order is fixed by Open and RunTaskBatch: the three lookups come right after the object is
// made.
const Calls kOpen = {"Initialize", "Create", "Lookup AddTask4", "Lookup CommitTasks4", "Lookup CancelTasks"};
const Calls kClose = {"Release", "Uninitialize"};

Calls Around(const Calls& middle) {
  Calls calls = kOpen;
  calls.insert(calls.end(), middle.begin(), middle.end());
  calls.insert(calls.end(), kClose.begin(), kClose.end());
  return calls;
}

// The arguments follow the order AddTask4Arguments sends them in, with f6 before f5 and an empty
// third string.
std::string AddTask(const std::string& url, const std::string& f2, const std::string& f3, const std::string& header,
                    const std::string& f4, const std::string& f5, const std::string& f6) {
  return "AddTask4(\"" + url + "\", \"" + f2 + "\", \"\", \"" + f3 + "\", \"" + header + "\", -1, 0, -1, \"" + f4 +
         "\", \"" + f6 + "\", \"" + f5 + "\")";
}

const std::string kCommit = "CommitTasks4(0, 0)";

// `unit` `count` times: limits count characters, so "é" (two bytes) counts one.
std::string Repeated(const std::string& unit, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}
const std::string kCancel = "CancelTasks()";

TEST(DownloadHandoffTest, SplitsBatches) {
  const std::string m = "#@$@#";
  // This header is one unit over kLongField, so it is not taken and the whole text, markers
  // included, becomes the single URL.
  const std::string long_header(4095, 'h');
  // In count_three_tasks_two the text runs out at the third url, so the batch is cancelled after
  // two queued tasks. count_one_tasks_two never reads past its counted task, and null_rule clears
  // only the optional fields. In field2_too_long, the 1023 units are not taken as field2, so
  // field3 is tried on the same 1023 units and fails.
  struct {
    const char* name;
    std::string text;
    Calls middle;
    bool committed;
  } const cases[] = {
      {"single_url", "http://x/a.zip", {AddTask("http://x/a.zip", "", "", "", "", "", ""), kCommit}, true},
      {"header_too_long", long_header + m + "1" + m,
       {AddTask(long_header + m + "1" + m, "", "", "", "", "", ""), kCommit}, true},
      {"one_task", "H" + m + "1" + m + "u" + m + "2" + m + "3" + m + "4" + m + "5" + m + "6" + m,
       {AddTask("u", "2", "3", "H", "4", "5", "6"), kCommit}, true},
      {"count_zero", "H" + m + "0" + m + "u" + m, {}, false},
      {"count_no_digits", "H" + m + "x" + m + "u" + m, {}, false},
      {"count_missing", "H" + m, {}, false},
      {"count_three_tasks_two",
       "H" + m + "3" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "h" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), AddTask("g", "h", "i", "H", "d", "e", "f"), kCancel}, false},
      {"count_one_tasks_two",
       "H" + m + "1" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" + m + "f" + m + "g" + m + "h" + m + "i" + m,
       {AddTask("a", "b", "c", "H", "d", "e", "f"), kCommit}, true},
      {"null_rule", "H" + m + "1" + m + "null" + m + "null" + m + "null" + m + "null" + m + "null" + m + "null" + m,
       {AddTask("null", "", "null", "H", "", "", ""), kCommit}, true},
      {"null_is_case_sensitive", "H" + m + "1" + m + "u" + m + "NULL" + m + "c" + m,
       {AddTask("u", "NULL", "c", "H", "", "", ""), kCommit}, true},
      {"field3_missing", "H" + m + "1" + m + "u" + m + "b" + m, {kCancel}, false},
      {"field2_too_long_is_skipped_not_failed",
       "H" + m + "1" + m + "u" + m + std::string(1023, 'x') + m + "c" + m,
       {kCancel}, false},
      {"fields_at_their_limits",
       long_header.substr(1) + m + "1" + m + Repeated("\xC3\xA9", 4094) + m + Repeated("\xC3\xA9", 1022) + m +
           Repeated("c", 1022) + m + Repeated("d", 4094) + m + Repeated("e", 1022) + m + Repeated("f", 1022) + m,
       {AddTask(Repeated("\xC3\xA9", 4094), Repeated("\xC3\xA9", 1022), Repeated("c", 1022), long_header.substr(1),
                Repeated("d", 4094), Repeated("e", 1022), Repeated("f", 1022)),
        kCommit},
       true},
  };
  // In fields_at_their_limits, é is one UTF-16 unit, so 4094 of them, 8188 bytes, still fit the
  // long limit.
  for (const auto& c : cases) {
    MemoryPlatform memory;
    EXPECT_EQ(DownLoadByQuorrel(memory.platform, c.text), c.committed) << c.name;
    EXPECT_EQ(memory.automation.calls, Around(c.middle)) << c.name;
  }
}

TEST(DownloadHandoffTest, CarriesFieldsFromTaskToTask) {
  const std::string m = "#@$@#";
  MemoryPlatform memory;
  // The second task brings only url, field2 and field3 before the text ends, so it reuses d, e and
  // f from the first task.
  EXPECT_TRUE(DownLoadByQuorrel(memory.platform, "H" + m + "2" + m + "a" + m + "b" + m + "c" + m + "d" + m + "e" +
                                                     m + "f" + m + "g" + m + "h" + m + "i" + m));
  EXPECT_EQ(memory.automation.calls,
            Around({AddTask("a", "b", "c", "H", "d", "e", "f"), AddTask("g", "h", "i", "H", "d", "e", "f"), kCommit}));
}

TEST(DownloadHandoffTest, CommitResultsAndFailures) {
  const std::string one = "http://x/a.zip";
  for (int32_t answer : {0, 1, 2}) {
    MemoryPlatform memory;
    // Only the commit gets a result here; the queue call answers true with nothing set.
    memory.automation.answer = [answer](const std::u16string& method, const std::vector<Variant>&, Variant* result) {
      if (method == u"CommitTasks4") *result = Variant::Int32(answer);
      return true;
    };
    // Whatever integer the commit answers comes back unchanged, 2 included.
    EXPECT_EQ(RunTaskBatch(memory.platform, u"http://x/a.zip"), answer);
  }
  MemoryPlatform failing;
  // Every call but AddTask4 succeeds, and the result is null for calls that pass none.
  failing.automation.answer = [](const std::u16string& method, const std::vector<Variant>&, Variant* result) {
    if (result) *result = Variant::Int32(1);
    return method != u"AddTask4";
  };
  EXPECT_FALSE(DownLoadByQuorrel(failing.platform, one));
  EXPECT_EQ(failing.automation.calls, Around({AddTask(one, "", "", "", "", "", ""), kCancel}));

  MemoryPlatform missing_method;
  // Without CommitTasks4 the lookups stop there and CancelTasks is never looked up, yet the object
  // is still released and automation uninitialised.
  missing_method.automation.methods = {u"AddTask4", u"CancelTasks"};
  EXPECT_FALSE(DownLoadByQuorrel(missing_method.platform, one));
  EXPECT_EQ(missing_method.automation.calls,
            (Calls{"Initialize", "Create", "Lookup AddTask4", "Lookup CommitTasks4", "Release", "Uninitialize"}));

  MemoryPlatform absent;
  // An unregistered class fails before Initialize, so not even the closing calls are recorded.
  absent.automation.registered = false;
  EXPECT_FALSE(DownLoadByQuorrel(absent.platform, one));
  EXPECT_TRUE(absent.automation.calls.empty());
}

}  // namespace
}  // namespace zq
