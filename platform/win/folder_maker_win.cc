#include "platform/win/folder_maker_win.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "platform/win/win_status.h"
#include "platform/win/win_text.h"

namespace zq {

bool WinFolderMaker::IsFolder(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status WinFolderMaker::MakeFolder(const std::string& path) {
  if (path.empty()) return Status::Failed("make folder: no path");
  if (CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) return Status::Ok();
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && IsFolder(path)) return Status::Ok();
  return Win32Status(error, "make folder", path);
}

bool WinFolderMaker::CanWriteIn(const std::string& path) {
  if (!IsFolder(path)) return false;
  // Asking the access list would miss what the system grants by privilege:
  // a file that is made and goes at once tells for sure.
  const std::wstring probe =
      WideFromUtf8(path) + L"\\.zq-write-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

namespace {

bool IsThisUser(PSID sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  const bool same = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
                    EqualSid(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, sid);
  CloseHandle(token);
  return same;
}

}  // namespace

bool WinFolderMaker::OthersCanChange(const std::string& path) {
  if (path.empty()) return false;
  std::wstring wide = WideFromUtf8(path);
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool trusted = IsThisUser(owner) || IsWellKnownSid(owner, WinLocalSystemSid) ||
                       IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
  LocalFree(descriptor);
  return !trusted;
}

}  // namespace zq
