// What the recording stand-in of the crash reporter shares between its
// entries.
#ifndef ZQ_TESTS_CRASH_RECORDING_BUG_HANDLER_H_
#define ZQ_TESTS_CRASH_RECORDING_BUG_HANDLER_H_

#include <string>

// Appends `call` as one line to $TMPDIR/bug-handler-calls.txt; answers as
// every entry of the stand-in does, with a failure.
int RecordCall(const std::string& call);

#endif  // ZQ_TESTS_CRASH_RECORDING_BUG_HANDLER_H_
