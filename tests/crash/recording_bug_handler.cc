// A stand-in for the crash reporter library, loaded by a host that finds it
// in its own folder: appends each call with its arguments as one line to
// $TMPDIR/bug-handler-calls.txt and answers every call with a failure,
// which the host must not mind. These are three of the four entries; a
// library without recording_show_mode.cc lacks ZQ_SetReportShowMode, as a
// broken or older library would.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bug_handler/bug_handler_abi.h"
#include "tests/crash/recording_bug_handler.h"

namespace {

std::string Utf8(const zq_char16* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) {
    const unsigned unit = *text;
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else {
      out += "\\u" + std::to_string(unit);  // the tests use ASCII only
    }
  }
  return out;
}

}  // namespace

int RecordCall(const std::string& call) {
  const char* temp = std::getenv("TMPDIR");
  const std::string path = std::string(temp ? temp : "/tmp") + "/bug-handler-calls.txt";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const std::string line = call + "\n";
    if (write(fd, line.data(), line.size()) < 0) {
    }
    close(fd);
  }
  return ZQ_BUG_HANDLER_BAD_ARGUMENT;
}

extern "C" {

__attribute__((visibility("default"))) int ZQ_SetBugReportRootDir(const zq_char16* path) {
  return RecordCall("SetBugReportRootDir(\"" + Utf8(path) + "\")");
}

__attribute__((visibility("default"))) int ZQ_SetPeerID(const char* peer_id) {
  return RecordCall("SetPeerID(\"" + std::string(peer_id ? peer_id : "(null)") + "\")");
}

__attribute__((visibility("default"))) int ZQ_InitBugHandler(const zq_char16* description, int reserved1,
                                                             int reserved2, const zq_char16* app_name,
                                                             const zq_char16* version) {
  return RecordCall("InitBugHandler(\"" + Utf8(description) + "\", " + std::to_string(reserved1) + ", " +
                std::to_string(reserved2) + ", \"" + Utf8(app_name) + "\", \"" + Utf8(version) + "\")");
}

}  // extern "C"
