// Sends statistics requests on a worker thread of its own, one after the
// other in posting order, so that the reader thread never waits for the
// network.
#ifndef ZQ_REPORT_STAT_REPORTER_H_
#define ZQ_REPORT_STAT_REPORTER_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/lazy.h"
#include "platform/http_client.h"
#include "platform/platform.h"

namespace zq {

class CStatReporter {
 public:
  // How long process exit waits for the worker to send what is queued.
  static constexpr std::chrono::milliseconds kExitWait{10000};

  // The worker shares `http`, so that a request still running when the
  // reporter goes keeps its client.
  explicit CStatReporter(std::shared_ptr<HttpClient> http, std::chrono::milliseconds exit_wait = kExitWait);
  // Asks the worker to stop once the queue is drained and waits up to
  // `exit_wait`; a worker still busy then is left behind, holding only what
  // it shares with nobody else.
  ~CStatReporter();

  // Queues one request and starts the worker on the first call. Called from
  // one thread only.
  void Post(std::u16string url);

 private:
  // What the worker uses; it keeps its own reference so that it may outlive
  // the reporter at exit.
  struct Shared {
    std::mutex lock;
    std::condition_variable signaled;
    bool wake = false;  // auto-reset: cleared by the worker that sees it
    bool stop = false;  // auto-reset, like wake
    bool finished = false;
    std::deque<std::u16string> queue;
  };

  static void Work(std::shared_ptr<Shared> shared, std::shared_ptr<HttpClient> http);

  std::shared_ptr<HttpClient> http_;
  std::chrono::milliseconds exit_wait_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

// "SendBhoLaunchSourceStat": queues the statistic with `reporter`, the
// process-wide one, made on first use. The result is always false and goes
// nowhere.
bool SendBhoLaunchSourceStat(Platform& platform, Lazy<CStatReporter>& reporter, int32_t launch_source,
                             const std::string& name);

}  // namespace zq

#endif  // ZQ_REPORT_STAT_REPORTER_H_
