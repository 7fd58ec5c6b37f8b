/*
 * Sends statistic URLs from a worker thread that is started on the first Post. Post and the worker
 * meet on one mutex and condition variable in Shared, using the wake and stop flags and the queue.
 * The worker escapes and sends each queued URL in order. The destructor sets stop, waits a bounded
 * time for finished, then joins or detaches. The worker holds its own shared_ptrs to Shared and to
 * the client, so a detached worker keeps both alive.
 */
#include "report/stat_reporter.h"

#include <system_error>

#include "base/utf16.h"
#include "bridge/agent_client.h"
#include "env/manager_version.h"
#include "platform/thread_guard.h"
#include "report/stat_url.h"

namespace zq {

CStatReporter::CStatReporter(std::shared_ptr<HttpClient> http, std::chrono::milliseconds exit_wait)
    : http_(std::move(http)), exit_wait_(exit_wait), shared_(std::make_shared<Shared>()) {}

CStatReporter::~CStatReporter() {
  // No joinable worker means none was ever started, so there is nothing to wait for and anything
  // queued is dropped.
  if (!worker_.joinable()) return;
  std::unique_lock<std::mutex> lock(shared_->lock);
  shared_->stop = true;
  shared_->signaled.notify_all();
  // The predicate rides out spurious wakeups, and it returns false when exit_wait_ passes with
  // finished still unset.
  const bool finished = shared_->signaled.wait_for(lock, exit_wait_, [this] { return shared_->finished; });
  lock.unlock();
  if (finished) {
    worker_.join();
  } else {
    worker_.detach();
  }
}

void CStatReporter::Post(std::u16string url) {
  {
    std::lock_guard<std::mutex> lock(shared_->lock);
    shared_->queue.push_back(std::move(url));
    shared_->wake = true;
  }
  shared_->signaled.notify_all();
  if (worker_.joinable()) return;
  // Without a thread the statistics stay queued for a later Post: sending
  // them is never worth ending the host for.
  try {
    worker_ = std::thread(Work, shared_, http_);
  } catch (const std::system_error&) {
  }
}

void CStatReporter::Work(std::shared_ptr<Shared> shared, std::shared_ptr<HttpClient> http) {
  const ThreadGuard guard("zq-statistics");
  for (;;) {
    bool stopping;
    {
      std::unique_lock<std::mutex> lock(shared->lock);
      shared->signaled.wait(lock, [&] { return shared->wake || shared->stop; });
      // A wake-up is seen before a stop, so the queue is always drained first.
      stopping = !shared->wake;
      (stopping ? shared->stop : shared->wake) = false;
    }
    for (;;) {
      std::string url;
      {
        std::lock_guard<std::mutex> lock(shared->lock);
        if (shared->queue.empty()) break;
        // Conversion and escaping happen under the lock, but the request runs unlocked, so Post
        // never waits for the network.
        url = EscapeStatUrl(WideToUtf8(shared->queue.front()));
        shared->queue.pop_front();
      }
      static_cast<void>(http->Get(url));  // nobody to tell: a statistic that fails is dropped
    }
    if (stopping) break;
  }
  std::lock_guard<std::mutex> lock(shared->lock);
  shared->finished = true;
  shared->signaled.notify_all();
}

bool SendBhoLaunchSourceStat(Platform& platform, Lazy<CStatReporter>& reporter, int32_t launch_source,
                             const std::string& name) {
  std::u16string version;
  GetManagerVersion(platform, version);
  const std::u16string peer_id = GetAgentPeerId(platform);
  reporter.Get().Post(BuildLaunchSourceUrl(launch_source, LaunchSourceExtension(Utf8ToWide(name)), version, peer_id));
  return false;
}

}  // namespace zq
