// Sets up the crash reporter, the first thing the host does at start-up.
#ifndef ZQ_HOST_CRASH_REPORTER_SETUP_H_
#define ZQ_HOST_CRASH_REPORTER_SETUP_H_

#include <cstdint>

#include "peerid/peer_id.h"
#include "platform/crash_reporter.h"
#include "platform/platform.h"

namespace zq {

// The product the host asks the peer ID for: its last character is "Q".
constexpr uint32_t kCrashReporterProductFlags = 0x800000;

// Makes the reporter's four calls in order: the report folder (the
// temporary folder + "Quorrel Network/zq_ext_chrome/"), the peer ID (empty
// when it cannot be made), the host's names and own version (empty when the
// executable carries none), and show mode 1. A temporary folder too long to
// hold the report folder gives an empty folder, which the reporter refuses:
// reports are never written into the temporary folder itself. Results are
// not examined. Main thread, before any other thread exists.
void SetUpCrashReporter(Platform& platform, CrashReporter& reporter, PeerIdCache& peer_ids);

}  // namespace zq

#endif  // ZQ_HOST_CRASH_REPORTER_SETUP_H_
