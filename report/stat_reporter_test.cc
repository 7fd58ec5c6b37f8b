/*
 * Tests the reporter with an in-memory client and with a stalling one. It checks that everything
 * posted is delivered in order before the reporter goes, and that nothing is sent without a Post.
 * It also checks that a destructor with a 50 ms wait gives up on a stuck request while its client
 * stays alive.
 */
#include "report/stat_reporter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/memory/memory_platform.h"

namespace zq {
namespace {

TEST(StatReporterTest, SendsEverythingPostedInOrderBeforeItGoes) {
  auto http = std::make_shared<MemoryHttpClient>();
  {
    CStatReporter reporter(http);
    // The " é" suffix checks that the worker converts to UTF-8 before escaping: the space becomes
    // %20 and é becomes %C3%A9.
    for (int i = 0; i < 100; ++i) reporter.Post(u"http://h/?n=" + std::u16string(1, char16_t(u'a' + i % 26)) + u" é");
  }
  // The destructor's default wait of up to ten seconds lets the worker drain all 100 requests
  // before this check.
  ASSERT_EQ(http->requests.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(http->requests[i], "http://h/?n=" + std::string(1, char('a' + i % 26)) + "%20%C3%A9");
  }
}

TEST(StatReporterTest, NeverStartedWithoutAPost) {
  auto http = std::make_shared<MemoryHttpClient>();
  { CStatReporter reporter(http); }
  EXPECT_TRUE(http->requests.empty());
}

// A request that does not end until the test opens the gate.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;
  bool finished = false;
};

// Get blocks until the gate opens, and the destructor marks the gate finished, so the test can see
// when the last owner releases the client.
class StalledHttpClient : public HttpClient {
 public:
  explicit StalledHttpClient(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  ~StalledHttpClient() override {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    gate_->finished = true;
    gate_->changed.notify_all();
  }
  Status Get(const std::string&) override {
    std::unique_lock<std::mutex> lock(gate_->mutex);
    gate_->entered = true;
    gate_->changed.notify_all();
    gate_->changed.wait(lock, [this] { return gate_->open; });
    return Status::Ok();
  }

 private:
  std::shared_ptr<Gate> gate_;
};

TEST(StatReporterTest, LeavesAStalledRequestBehindWithItsClient) {
  auto gate = std::make_shared<Gate>();
  {
    CStatReporter reporter(std::make_shared<StalledHttpClient>(gate), std::chrono::milliseconds(50));
    reporter.Post(u"http://h/?stalled");
    std::unique_lock<std::mutex> lock(gate->mutex);
    // Waiting for entered ensures the worker is stuck inside Get before the reporter's short exit
    // wait begins.
    gate->changed.wait(lock, [&] { return gate->entered; });
  }
  // The reporter is gone while the request still runs: had it waited for
  // the worker, the test would never get here.
  std::unique_lock<std::mutex> lock(gate->mutex);
  EXPECT_FALSE(gate->finished) << "the client outlives the reporter";
  gate->open = true;
  gate->changed.notify_all();
  gate->changed.wait(lock, [&] { return gate->finished; });
}

}  // namespace
}  // namespace zq
