// A crash reporter for unit tests that records each call with its
// arguments as text, in order: SetPeerID("0011223344AAB00Q").
#ifndef ZQ_PLATFORM_MEMORY_MEMORY_CRASH_REPORTER_H_
#define ZQ_PLATFORM_MEMORY_MEMORY_CRASH_REPORTER_H_

#include <string>
#include <vector>

#include "base/utf16.h"
#include "platform/crash_reporter.h"

namespace zq {

class MemoryCrashReporter : public CrashReporter {
 public:
  void SetBugReportRootDir(std::u16string_view path) override {
    // The UTF-16 path is converted to UTF-8 and quoted, so a call with u"/x" is recorded as
    // SetBugReportRootDir("/x").
    calls.push_back("SetBugReportRootDir(" + Quoted(WideToUtf8(path)) + ")");
  }
  void SetPeerID(std::string_view peer_id) override { calls.push_back("SetPeerID(" + Quoted(peer_id) + ")"); }
  void InitBugHandler(std::u16string_view description, int reserved1, int reserved2, std::u16string_view app_name,
                      std::u16string_view version) override {
    // Strings are quoted and the two ints are written as decimals, joined by ", ", so a test can
    // compare the whole entry, e.g. InitBugHandler("d", 0, 1, "app", "1.0").
    calls.push_back("InitBugHandler(" + Quoted(WideToUtf8(description)) + ", " + std::to_string(reserved1) + ", " +
                    std::to_string(reserved2) + ", " + Quoted(WideToUtf8(app_name)) + ", " +
                    Quoted(WideToUtf8(version)) + ")");
  }
  void SetReportShowMode(int mode) override { calls.push_back("SetReportShowMode(" + std::to_string(mode) + ")"); }

  // Public so a test can read or clear it directly; each override appends exactly one entry, in
  // call order.
  std::vector<std::string> calls;

 private:
  // Adds no escaping, so a quote inside the text shows as it is; the quotes only frame the value.
  static std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
};

}  // namespace zq

#endif  // ZQ_PLATFORM_MEMORY_MEMORY_CRASH_REPORTER_H_
