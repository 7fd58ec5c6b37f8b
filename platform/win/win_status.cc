/*
 * Turns Win32 error codes into readable messages for failed Status values.
 */
#include "platform/win/win_status.h"

#include "platform/win/win_text.h"

namespace zq {

std::string Win32ErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer; the length counts the units written and is zero on failure.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  // Empty when the system had no text, or only line ends and spaces, giving for example "error
  // 1234".
  if (text.empty()) return "error " + std::to_string(error);
  return WideToUtf8(text);
}

Status Win32Status(DWORD error, std::string_view step, std::string_view object) {
  std::string message(step);
  if (!object.empty()) message.append(" ").append(object);
  return Status::Failed(message + ": " + Win32ErrorText(error));
}

}  // namespace zq
