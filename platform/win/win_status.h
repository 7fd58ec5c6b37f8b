// Failed Status values from Win32 error codes.
#ifndef ZQ_PLATFORM_WIN_WIN_STATUS_H_
#define ZQ_PLATFORM_WIN_WIN_STATUS_H_

#include <windows.h>

#include <string>
#include <string_view>

#include "base/status.h"

namespace zq {

// The system's text for `error` (from GetLastError), without its line end;
// "error N" when the system has none.
std::string Win32ErrorText(DWORD error);

// "`step` `object`: the system's text for `error`", such as
// "open C:/a/b: Access is denied." Pass GetLastError() before any other call
// can change it. Thread-safe.
Status Win32Status(DWORD error, std::string_view step, std::string_view object = {});

}  // namespace zq

#endif  // ZQ_PLATFORM_WIN_WIN_STATUS_H_
