// Turns one request text into a handler call and its reply.
#ifndef ZQ_HOST_DISPATCHER_H_
#define ZQ_HOST_DISPATCHER_H_

#include <cstddef>
#include <string_view>

#include "platform/browser_channel.h"
#include "policy/host_settings.h"

namespace zq {

// Browsers close the port on a larger frame from the host.
constexpr size_t kMaxReplyBytes = 1024 * 1024;

// Parses `payload`, runs the command it names on `settings` and writes the
// reply to `out`: the request object with "result" added. Text that does not
// parse, an unknown name, and any error the JSON library raises get no reply.
// Returns true only for "ChromeQuit": reading is to stop. Never throws.
bool DispatchRequest(std::string_view payload, CHostSettings& settings, ByteSink& out);

}  // namespace zq

#endif  // ZQ_HOST_DISPATCHER_H_
