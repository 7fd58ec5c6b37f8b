// The crash reporter as the host calls it: the four entries of the library
// ZQBugHandler (bug_handler/bug_handler_abi.h), called once each at start-up,
// on the main thread, before any other thread exists. Results are not
// returned: a crash reporter that is missing or fails never stops the host.
#ifndef ZQ_PLATFORM_CRASH_REPORTER_H_
#define ZQ_PLATFORM_CRASH_REPORTER_H_

#include <memory>
#include <string_view>

namespace zq {

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;

  // The report folder, ending in "/".
  virtual void SetBugReportRootDir(std::u16string_view path) = 0;
  // The machine peer ID, or empty.
  virtual void SetPeerID(std::string_view peer_id) = 0;
  // What the process is, its name and its version; the two integers are
  // reserved. Makes the folder and installs the handlers.
  virtual void InitBugHandler(std::u16string_view description, int reserved1, int reserved2,
                              std::u16string_view app_name, std::u16string_view version) = 0;
  // 1: a crash names its report on stderr; 0: silent.
  virtual void SetReportShowMode(int mode) = 0;
};

// The crash reporter library of this installation: ZQBugHandler from the
// running executable's folder, else found where the system looks for
// libraries. Never null: without a usable library (one that exports all four
// entries) every call does nothing. The library stays loaded until process
// exit, since its handlers live in it.
std::unique_ptr<CrashReporter> LoadCrashReporter();

}  // namespace zq

#endif  // ZQ_PLATFORM_CRASH_REPORTER_H_
