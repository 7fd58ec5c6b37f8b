// The fourth entry of the recording stand-in of the crash reporter.
#include <string>

#include "tests/crash/recording_bug_handler.h"

extern "C" __attribute__((visibility("default"))) int ZQ_SetReportShowMode(int mode) {
  return RecordCall("SetReportShowMode(" + std::to_string(mode) + ")");
}
