// The process that started the host: its parent, looked up through any
// command interpreters in between.
#ifndef ZQ_ENV_BROWSER_PROCESS_H_
#define ZQ_ENV_BROWSER_PROCESS_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace zq {

// Fills `parent` with the parent of `pid`; false, with `parent` unchanged,
// when the process is gone or cannot be inspected.
bool GetParentProcessId(Platform& platform, uint32_t pid, uint32_t& parent);

// Fills `name` with the file name of the process's executable, cut to
// kMaxPath - 1 units; false, with `name` unchanged, when the process is gone.
bool GetProcessImageName(Platform& platform, uint32_t pid, std::u16string& name);

// The image name (UTF-8) of the host's nearest ancestor that is not a
// command interpreter ("cmd.exe", "sh", "bash", "dash", in any case); empty
// when a lookup fails on the way or the ancestors loop back on themselves.
void GetBrowserProcessName(Platform& platform, std::string& name);

}  // namespace zq

#endif  // ZQ_ENV_BROWSER_PROCESS_H_
