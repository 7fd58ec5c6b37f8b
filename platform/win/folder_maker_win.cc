#include "platform/win/folder_maker_win.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "platform/win/unique_handle.h"
#include "platform/win/win_status.h"
#include "platform/win/win_text.h"

namespace zq {

bool WinFolderMaker::IsFolder(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(WinWide(Utf8ToWide(path)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status WinFolderMaker::MakeFolder(const std::string& path, Readers) {
  if (path.empty()) return Status::Failed("make folder: no path");
  if (CreateDirectoryW(WinWide(Utf8ToWide(path)).c_str(), nullptr)) return Status::Ok();
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && IsFolder(path)) return Status::Ok();
  return Win32Status(error, "make folder", path);
}

bool WinFolderMaker::CanWriteIn(const std::string& path) {
  if (!IsFolder(path)) return false;
  // Asking the access list would miss what the system grants by privilege:
  // a file that is made and goes at once tells for sure.
  const std::wstring probe =
      WinWide(Utf8ToWide(path)) + L"\\.zq-write-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

namespace {

// Rights that change an existing file: its content, its name or its access.
constexpr ACCESS_MASK kChangesFile = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER;
// Those of a folder: what is in it goes, or the folder's access changes.
// Adding entries (FILE_ADD_FILE, FILE_ADD_SUBDIRECTORY) is left out: every
// user may add to ProgramData, and what another user adds is theirs, which
// the owner test on that entry catches.
constexpr ACCESS_MASK kChangesFolder = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;

// This user's SID, copied out of the process token; empty on failure.
std::vector<unsigned char> ThisUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  std::vector<unsigned char> sid;
  if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
    PSID user_sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    sid.resize(GetLengthSid(user_sid));
    if (!CopySid(static_cast<DWORD>(sid.size()), sid.data(), user_sid)) sid.clear();
  }
  CloseHandle(token);
  return sid;
}

bool IsTrustedInstaller(PSID sid) {
  static SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  PSID installer = nullptr;
  if (!AllocateAndInitializeSid(&nt_authority, 6, SECURITY_SERVICE_ID_BASE_RID, 956008885, 3418522649, 1831038044,
                                1853292631, 2271478464, 0, 0, &installer)) {
    return false;
  }
  const bool same = EqualSid(sid, installer);
  FreeSid(installer);
  return same;
}

// The SIDs that may change the host's files: this user and the system's own
// accounts. CREATOR OWNER and OWNER RIGHTS only ever stand for the owner,
// who must be one of these for the entry to be trusted at all.
bool IsTrusted(PSID sid, PSID user) {
  return (user != nullptr && EqualSid(sid, user)) || IsWellKnownSid(sid, WinLocalSystemSid) ||
         IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinCreatorOwnerSid) ||
         IsWellKnownSid(sid, WinCreatorOwnerRightsSid) || IsTrustedInstaller(sid);
}

struct AceView {
  PSID sid;
  ACCESS_MASK mask;
};

}  // namespace

bool DaclLetsOthersChange(const ACL* dacl, bool folder, PSID user) {
  if (dacl == nullptr) return true;
  const ACCESS_MASK changes = folder ? kChangesFolder : kChangesFile;
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  std::vector<AceView> denied;
  for (DWORD index = 0; index < dacl->AceCount; ++index) {
    void* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(dacl), index, &entry)) return true;  // unreadable: cannot vouch for it
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    // The allowed and denied ACEs share one layout: header, mask, SID.
    const bool allow = header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
    const bool deny = header->AceType == ACCESS_DENIED_ACE_TYPE;
    if (!allow && !deny) continue;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    const PSID sid = &ace->SidStart;
    ACCESS_MASK mask = ace->Mask;
    MapGenericMask(&mask, &mapping);
    if (deny) {
      denied.push_back({sid, mask});
      continue;
    }
    if (IsTrusted(sid, user)) continue;
    for (const AceView& earlier : denied) {
      if (EqualSid(earlier.sid, sid)) mask &= ~earlier.mask;
    }
    if ((mask & changes) != 0) return true;
  }
  return false;
}

namespace {

// Opened as itself: a link or junction is judged by who made it, not by
// what it points at, which another user could choose.
UniqueHandle OpenAsItself(const std::string& path) {
  return UniqueHandle(CreateFileW(WinWide(Utf8ToWide(path)).c_str(), READ_CONTROL,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// After OpenAsItself failed: nothing there is nothing to judge; anything
// else cannot be vouched for.
bool CannotVouch() {
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool WinFolderMaker::BelongsToOthers(const std::string& path) {
  if (path.empty()) return false;
  const UniqueHandle entry = OpenAsItself(path);
  if (!entry.valid()) return CannotVouch();
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(entry.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return true;
  }
  std::vector<unsigned char> user = ThisUser();
  const bool others = owner == nullptr || !IsTrusted(owner, user.empty() ? nullptr : user.data());
  LocalFree(descriptor);
  return others;
}

bool WinFolderMaker::OthersCanChange(const std::string& path) {
  if (path.empty()) return false;
  const UniqueHandle entry = OpenAsItself(path);
  if (!entry.valid()) return CannotVouch();
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(entry.get(), &information)) return true;
  const bool folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(entry.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                      nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return true;
  }
  std::vector<unsigned char> user = ThisUser();
  const PSID user_sid = user.empty() ? nullptr : user.data();
  const bool others = owner == nullptr || !IsTrusted(owner, user_sid) ||
                      DaclLetsOthersChange(dacl, folder, user_sid);
  LocalFree(descriptor);
  return others;
}

Status WinFolderMaker::RemoveEmptyFolder(const std::string& path) {
  if (path.empty()) return Status::Failed("rmdir: no folder named");
  if (RemoveDirectoryW(WinWide(Utf8ToWide(path)).c_str())) return Status::Ok();
  return Win32Status(GetLastError(), "rmdir", path);
}

}  // namespace zq
