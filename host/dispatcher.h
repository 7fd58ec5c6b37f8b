// Turns one request text into a handler call and its reply.
#ifndef ZQ_HOST_DISPATCHER_H_
#define ZQ_HOST_DISPATCHER_H_

#include <optional>
#include <string>
#include <string_view>

#include "host/host_context.h"

namespace zq {

struct DispatchResult {
  // The reply text: the request object with "result" added; nullopt when
  // the request gets no reply.
  std::optional<std::string> reply;
  // Only "ChromeQuit" ends the conversation.
  bool stop_reading = false;
};

// Parses `payload` and runs the command it names on `context`. Text that
// does not parse, an unknown name, and any error the JSON library raises get
// no reply. A reply too large for the browser becomes the request with a
// bare failure, or none when even that is too large. Never throws.
DispatchResult DispatchRequest(std::string_view payload, CommandContext& context);

}  // namespace zq

#endif  // ZQ_HOST_DISPATCHER_H_
