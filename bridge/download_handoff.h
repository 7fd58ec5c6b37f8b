// "DownLoadByQuorrel": hands a batch of downloads to the download manager,
// all of the tasks or none.
#ifndef ZQ_BRIDGE_DOWNLOAD_HANDOFF_H_
#define ZQ_BRIDGE_DOWNLOAD_HANDOFF_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zq {

// Splits `text` into tasks, queues each with the agent and commits the
// batch, or cancels it when anything fails after a task was queued. Returns
// the agent's commit result (1 means taken), 0 on any failure.
//
// Text: a batch header, a task count, then six fields per task, each field
// ended by the marker. A text whose header cannot be taken is one URL.
int32_t RunTaskBatch(Platform& platform, std::u16string_view text);

// True exactly when the batch was committed with result 1.
bool DownLoadByQuorrel(Platform& platform, const std::string& task_text);

}  // namespace zq

#endif  // ZQ_BRIDGE_DOWNLOAD_HANDOFF_H_
