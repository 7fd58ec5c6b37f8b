// The thread that runs the whole conversation: reads each frame, dispatches
// it and writes its reply before reading the next.
#ifndef ZQ_HOST_READER_THREAD_H_
#define ZQ_HOST_READER_THREAD_H_

#include "host/host_context.h"
#include "platform/browser_channel.h"

namespace zq {

// The reader thread's entry: the read loop over `channel`, each payload
// dispatched on `context`. Returns at end of input, a zero length or
// "ChromeQuit"; never throws. The thread is named "zq-reader", as crash
// reports show it.
void ReaderThreadProc(BrowserChannel channel, CommandContext& context);

}  // namespace zq

#endif  // ZQ_HOST_READER_THREAD_H_
