// What "check" adds on Linux: the BHO folder, the download manager's agent
// and the newest crash report, which the host shares with the download
// manager and with people.
#ifndef ZQ_SETUP_LINUX_CHECK_SHARED_LINUX_H_
#define ZQ_SETUP_LINUX_CHECK_SHARED_LINUX_H_

#include "platform/platform.h"
#include "setup/check_findings.h"

namespace zq {

// A heading, then one finding each; a missing BHO folder or agent is a
// warning only.
void CheckSharedParts(Platform& platform, Findings& findings);

}  // namespace zq

#endif  // ZQ_SETUP_LINUX_CHECK_SHARED_LINUX_H_
