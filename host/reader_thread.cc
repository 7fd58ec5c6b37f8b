#include "host/reader_thread.h"

#include "host/dispatcher.h"
#include "host/framing.h"
#include "platform/thread_guard.h"

namespace zq {

void ReaderThreadProc(BrowserChannel channel, CommandContext& context) {
  const ThreadGuard guard("zq-reader");
  try {
    RunReadLoop(channel.in, [&](std::string_view payload) {
      const DispatchResult result = DispatchRequest(payload, context);
      if (result.reply) SendReply(channel.out, *result.reply);
      return result.stop_reading;
    });
  } catch (...) {
    // Out of memory for a payload, say: the conversation ends as if the
    // input had, and the host closes normally.
  }
}

}  // namespace zq
