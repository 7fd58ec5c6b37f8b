/*
 * Reads, replaces, classifies, lists and removes files through the Win32 API. UpdateFile is the
 * only writer: it takes a named mutex for the file's folder (FolderLock, named by FolderLockName),
 * reads the current bytes with ReadWhole, passes them to the caller's update, and installs the
 * result with ReplaceAtomically. The lock is held from before the read until after the move, so
 * writers in any process or logon session that name the same folder run one at a time and each
 * reads what the previous one wrote.
 */
#include "platform/win/files_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <string_view>
#include <vector>

#include "platform/win/unique_handle.h"
#include "platform/win/win_status.h"
#include "platform/win/win_text.h"

namespace zq {
namespace {

// Keeps the trailing slash so a name can be appended directly, e.g. "C:\a\b.ini" gives "C:\a\"; a
// bare name gives ".".
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  if (slash == std::wstring::npos) return L".";
  return path.substr(0, slash + 1);
}

// Every user may wait on a folder lock and release it, and nothing more.
constexpr wchar_t kLockAccessRule[] = L"D:(A;;0x00100001;;;WD)";  // SYNCHRONIZE | MUTEX_MODIFY_STATE
// The rights asked for when creating or opening the mutex; they match the rule, so a host opening
// a lock another user created is granted them.
constexpr DWORD kLockAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// The folder's lock. A holder that died leaves it abandoned, which the next
// writer takes over.
class FolderLock {
 public:
  // If the rule cannot be converted, `rule` stays null and the mutex is made with default
  // security. When the name already exists, CreateMutexExW opens that mutex instead of making a
  // new one.
  FolderLock(const std::wstring& path, std::chrono::milliseconds wait) {
    const std::wstring name = FolderLockName(path);
    PSECURITY_DESCRIPTOR rule = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(kLockAccessRule, SDDL_REVISION_1, &rule, nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, rule, FALSE};
    mutex_.reset(CreateMutexExW(rule != nullptr ? &attributes : nullptr, name.c_str(), 0, kLockAccess));
    // Read before LocalFree, which may change the last error.
    const DWORD error = GetLastError();
    LocalFree(rule);
    if (!mutex_.valid()) {
      status_ = Win32Status(error, "lock", WideToUtf8(FolderOf(path)));
      return;
    }
    // Both results make this thread the owner. Any other result, a timeout or a failed wait,
    // becomes the failure status and leaves held_ false.
    const DWORD waited = WaitForSingleObject(mutex_.get(), static_cast<DWORD>(wait.count()));
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
      held_ = true;
    } else {
      status_ = Status::Failed("lock " + WideToUtf8(FolderOf(path)) + ": still held by another after " +
                               std::to_string(wait.count()) + " ms");
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // ReleaseMutex succeeds only on the owning thread, so the lock must be destroyed on the thread
  // that constructed it.
  ~FolderLock() {
    if (held_) ReleaseMutex(mutex_.get());
  }
  const Status& status() const { return status_; }

 private:
  UniqueHandle mutex_;
  bool held_ = false;
  Status status_;
};

// Writes in pieces of at most 1 MiB (1u << 20) so each count fits a DWORD; e.g. 2.5 MiB goes as 1
// MiB, 1 MiB, then 0.5 MiB. A partial write advances by what was written. A zero-byte write would
// otherwise repeat forever.
Status WriteAll(HANDLE file, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return Win32Status(GetLastError(), "write", path);
    if (written == 0) return Status::Failed("write " + path + ": nothing written");
    bytes.remove_prefix(written);
  }
  return Status::Ok();
}

// A missing parent folder counts as absent, just like a missing file.
bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Fills `content` with the file's bytes, or with nullopt when it is missing
// (which is no failure). Only plain disk files are read, so that a pipe or
// a device in the file's place cannot stall the host.
Status ReadWhole(const std::wstring& path, std::optional<std::string>& content) {
  // Cleared first, so every failure returns with content empty.
  content.reset();
  const std::string name = WideToUtf8(path);
  if (path.empty()) return Status::Failed("read: no file named");
  // The wide sharing lets other readers, writers and a concurrent rename or delete proceed while
  // this read runs.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    return IsMissing(error) ? Status::Ok() : Win32Status(error, "open", name);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::Failed("read " + name + ": not a regular file");
  }
  std::string bytes;
  char block[64 * 1024];
  // Reads in 64 KiB blocks until a zero-byte read, which marks end of file on this synchronous
  // handle.
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), block, sizeof block, &got, nullptr)) return Win32Status(GetLastError(), "read", name);
    if (got == 0) break;
    bytes.append(block, got);
  }
  content = std::move(bytes);
  return Status::Ok();
}

// Writes `content` to a fresh file beside `path`, flushes it, gives it the
// attributes of a plain file and moves it over `path`, the move written
// through to the disk before it returns. A reader that holds the old file
// open without delete sharing makes the move fail for a moment; it is
// retried briefly.
Status ReplaceAtomically(const std::wstring& path, const std::string& content) {
  // Shared by every thread of the process. Together with the process id it makes each name unique,
  // e.g. ".zq4120.7.tmp". CREATE_NEW skips a leftover name, for up to 100 tries.
  static std::atomic<unsigned> counter{0};
  const std::wstring folder = FolderOf(path);
  const std::string name = WideToUtf8(path);
  std::wstring temp;
  UniqueHandle file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    temp = folder + L".zq" + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(counter++) + L".tmp";
    // Share mode 0: nothing else can open the temporary file while it is being filled.
    file.reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN, nullptr));
    // Any error other than a taken name is final.
    if (!file.valid() && GetLastError() != ERROR_FILE_EXISTS) {
      return Win32Status(GetLastError(), "create", WideToUtf8(temp));
    }
  }
  if (!file.valid()) return Status::Failed("create " + WideToUtf8(temp) + ": every temporary name is taken");
  Status status = WriteAll(file.get(), content, WideToUtf8(temp));
  // Flushed before the move, so the name never points at data still in the cache.
  if (status.ok() && !FlushFileBuffers(file.get())) status = Win32Status(GetLastError(), "flush", WideToUtf8(temp));
  // Closed before the attribute change and the move, which the exclusive handle would otherwise
  // block.
  file.reset();
  // Before the move, so that the file never has its name and the marks of
  // a temporary one.
  if (status.ok()) SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Up to 21 tries 50 ms apart, about one second, and only for the two transient errors.
  if (status.ok()) {
    for (int attempt = 0;; ++attempt) {
      if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) break;
      const DWORD error = GetLastError();
      if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 20) {
        status = Win32Status(error, "replace", name);
        break;
      }
      Sleep(50);
    }
  }
  // On any failure the target is untouched and the temporary file is removed.
  if (!status.ok()) DeleteFileW(temp.c_str());
  return status;
}

}  // namespace

// GetFullPathNameW makes relative and absolute spellings of one folder hash alike. Trailing
// slashes are trimmed, and each unit is turned to a backslash and lowercased before an
// xor-then-multiply 64-bit hash. For example, "C:\Data\x" and "c:/data/y" give one name.
std::wstring FolderLockName(const std::wstring& path) {
  std::wstring folder = FolderOf(path);
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(folder.c_str(), MAX_PATH * 4, full, nullptr);
  // A length equal to or above the buffer size means the path did not fit; then the unexpanded
  // folder is hashed.
  if (length > 0 && length < MAX_PATH * 4) folder.assign(full, length);
  while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
  uint64_t hash = 1469598103934665603ull;
  for (wchar_t unit : folder) {
    if (unit == L'/') unit = L'\\';
    hash = (hash ^ static_cast<uint64_t>(std::towlower(unit))) * 1099511628211ull;
  }
  wchar_t name[64];
  // The prefix plus 16 hex digits fits within the 64-unit bound.
  swprintf(name, 64, L"Global\\zq_ext_chrome.folder.%016llx", static_cast<unsigned long long>(hash));
  return name;
}

// Every failure reads as nullopt, so a caller cannot tell an unreadable file from a missing one.
std::optional<std::string> WinFiles::ReadFile(const std::string& path) {
  std::optional<std::string> content;
  if (!ReadWhole(WinWide(Utf8ToWide(path)), content).ok()) return std::nullopt;
  return content;
}

Status WinFiles::UpdateFile(const std::string& path, const Update& update, Readers) {
  if (path.empty()) return Status::Failed("update: no file named");
  const std::wstring wide = WinWide(Utf8ToWide(path));
  // Held until this function returns. A long update therefore delays other writers, and past their
  // lock_wait_ they fail.
  const FolderLock lock(wide, lock_wait_);
  if (!lock.status().ok()) return lock.status();
  std::optional<std::string> current;
  if (Status read = ReadWhole(wide, current); !read.ok()) return read;
  // A file made read-only stays as it is, though its folder is writable.
  if (current) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Win32Status(ERROR_ACCESS_DENIED, "write", path);
    }
  }
  // The update sees nullopt for a missing file; returning nullopt declines the write.
  const std::optional<std::string> next = update(current);
  if (!next) return Status::Failed("update " + path + ": declined, file left as it is");
  // Unchanged content skips the replacement. A missing file with an empty result still differs, so
  // an empty file is created.
  if (current == next) return Status::Ok();
  return ReplaceAtomically(wide, *next);
}

EntryKind WinFiles::Kind(const std::string& path) {
  if (path.empty()) return EntryKind::kNone;
  const DWORD attributes = GetFileAttributesW(WinWide(Utf8ToWide(path)).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kNone;
  // Checked before the directory bit, so a junction to a folder reports a link. Any failed lookup,
  // including a denied one, reports kNone.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kLink;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder : EntryKind::kFile;
}

Status WinFiles::ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  entries.clear();
  if (path.empty()) return Status::Failed("list: no folder named");
  const std::wstring folder = WinWide(Utf8ToWide(path));
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return IsMissing(error) ? Status::Ok() : Win32Status(error, "read", path);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Win32Status(ERROR_DIRECTORY, "read", path);
  // Both "C:\d" and "C:\d\" become the pattern "C:\d\*".
  const bool ends_in_slash = folder.back() == L'\\' || folder.back() == L'/';
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + (ends_in_slash ? L"*" : L"\\*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // No match at all, as in an empty drive root, is an empty listing.
    return error == ERROR_FILE_NOT_FOUND ? Status::Ok() : Win32Status(error, "read", path);
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD kept = found.dwFileAttributes;
    const EntryKind kind = (kept & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::kLink
                           : (kept & FILE_ATTRIBUTE_DIRECTORY)   ? EntryKind::kFolder
                                                                 : EntryKind::kFile;
    // Joins the two 32-bit halves, e.g. high 1 and low 5 give 4294967301. Folders and links get 0.
    const uint64_t size = kind == EntryKind::kFile ? (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow : 0;
    entries.push_back({WideToUtf8(name), kind, size});
  } while (FindNextFileW(search, &found));
  // Read straight after FindNextFileW fails. Only ERROR_NO_MORE_FILES means the listing finished;
  // any other error discards the partial list.
  const DWORD error = GetLastError();
  FindClose(search);
  if (error == ERROR_NO_MORE_FILES) return Status::Ok();
  entries.clear();
  return Win32Status(error, "read", path);
}

Status WinFiles::RemoveFile(const std::string& path) {
  if (path.empty()) return Status::Failed("delete: no file named");
  // DeleteFileW does not remove folders, so a folder path fails here.
  if (DeleteFileW(WinWide(Utf8ToWide(path)).c_str())) return Status::Ok();
  const DWORD error = GetLastError();
  // Nothing to delete is success, so removing twice is fine.
  if (IsMissing(error)) return Status::Ok();
  return Win32Status(error, "delete", path);
}

}  // namespace zq
