// Request texts made safe to keep and to echo: whatever the browser sends,
// only well-formed UTF-8 reaches a reply or a file.
#ifndef ZQ_HOST_REQUEST_TEXT_H_
#define ZQ_HOST_REQUEST_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace zq {

// `payload` with each malformed UTF-8 part replaced by U+FFFD, and each
// \u escape of a lone surrogate inside a JSON string (JSON.stringify writes
// them for text cut inside a pair) replaced by \uFFFD, as browsers decode
// them. Escapes of whole pairs, text in comments and escaped backslashes
// stay as they are. Nullopt when there is nothing to repair, which is the
// rule, so that a sound request costs no copy. Never fails.
std::optional<std::string> RepairedRequestText(std::string_view payload);

}  // namespace zq

#endif  // ZQ_HOST_REQUEST_TEXT_H_
