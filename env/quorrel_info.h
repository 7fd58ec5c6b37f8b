// The facts "GetQuorrelInfo" reports: the download manager's version and
// peer ID, the operating system's version, the host's own version and the
// browser process. Runs on the reader thread.
#ifndef ZQ_ENV_QUORREL_INFO_H_
#define ZQ_ENV_QUORREL_INFO_H_

#include <string>

#include "platform/platform.h"

namespace zq {

// Fills the five strings (UTF-8), each left empty when its probe fails, and
// always returns true.
bool GetQuorrelInfo(Platform& platform, std::string& manager_version, std::string& peer_id,
                    std::string& os_version, std::string& native_version, std::string& parent_process);

}  // namespace zq

#endif  // ZQ_ENV_QUORREL_INFO_H_
