#include "bug_handler/win/report_file_win.h"

#include <winternl.h>

#include <cwchar>

#include "bug_handler/fixed_text.h"
#include "bug_handler/report_name.h"

namespace zq {
namespace {

constexpr size_t kMaxStem = 256;
// A stem and its extension.
constexpr size_t kMaxName = kMaxStem + 8;

constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS kFileIsAFolder = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);

// The file `name` made anew in `folder`, or INVALID_HANDLE_VALUE with
// `taken` set when the name is in use (by a file or by a folder). Made
// relative to the open folder with the native call: CreateFileW turns a
// path into its native form on the process heap, which a crash may have
// left locked.
HANDLE CreateNew(HANDLE folder, const wchar_t* name, bool& taken) {
  UNICODE_STRING unicode_name;
  unicode_name.Buffer = const_cast<wchar_t*>(name);
  unicode_name.Length = static_cast<USHORT>(wcslen(name) * sizeof(wchar_t));
  unicode_name.MaximumLength = unicode_name.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &unicode_name, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io;
  HANDLE file = INVALID_HANDLE_VALUE;
  const NTSTATUS status =
      NtCreateFile(&file, GENERIC_WRITE | DELETE | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, 0,
                   FILE_CREATE, FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  taken = status == kNameCollision || status == kFileIsAFolder || status == kAccessDenied;
  return status >= 0 ? file : INVALID_HANDLE_VALUE;
}

// `stem` and `extension` in `out` (kMaxName units).
bool JoinName(wchar_t* out, const char* stem, const wchar_t* extension) {
  size_t length = 0;
  for (; stem[length] != '\0'; ++length) {
    if (length + 1 >= kMaxName) return false;
    out[length] = static_cast<unsigned char>(stem[length]);
  }
  for (size_t i = 0; extension[i] != L'\0'; ++i, ++length) {
    if (length + 1 >= kMaxName) return false;
    out[length] = extension[i];
  }
  out[length] = L'\0';
  return true;
}

// `folder_path` and `name` in `out`; false when they do not fit.
bool JoinPath(wchar_t* out, size_t capacity, const wchar_t* folder_path, const wchar_t* name) {
  const size_t folder_length = wcslen(folder_path);
  const size_t name_length = wcslen(name);
  if (folder_length + name_length >= capacity) return false;
  wmemcpy(out, folder_path, folder_length);
  wmemcpy(out + folder_length, name, name_length + 1);
  return true;
}

// Removes the file open as `file`, which was opened with DELETE access.
void Discard(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
  CloseHandle(file);
}

}  // namespace

HANDLE OpenReportFolder(const wchar_t* path) {
  return CreateFileW(path, FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | SYNCHRONIZE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool CreateReportFiles(HANDLE folder, const wchar_t* folder_path, const char* prefix, const CivilTime& time,
                       uint64_t pid, wchar_t* text_path, size_t text_path_capacity, ReportFiles& files) {
  files = ReportFiles();
  // A stem of this second and pid is taken only when another process of the
  // same pid crashed in the same second (ids are reused): add a number.
  for (unsigned attempt = 0; attempt <= kMaxReportStemNumber; ++attempt) {
    FixedTextBuffer<kMaxStem> stem;
    wchar_t text_name[kMaxName];
    wchar_t dump_name[kMaxName];
    if (!FormatReportStem(stem, prefix, time, pid, attempt) || !JoinName(text_name, stem.c_str(), L".txt") ||
        !JoinName(dump_name, stem.c_str(), L".dmp") ||
        !JoinPath(text_path, text_path_capacity, folder_path, text_name)) {
      return false;
    }
    bool taken = false;
    files.text = CreateNew(folder, text_name, taken);
    if (files.text == INVALID_HANDLE_VALUE) {
      if (taken) continue;
      return false;
    }
    files.dump = CreateNew(folder, dump_name, taken);
    if (files.dump == INVALID_HANDLE_VALUE && taken) {
      // A dump of this stem is another crash's.
      Discard(files.text);
      files.text = INVALID_HANDLE_VALUE;
      continue;
    }
    return true;
  }
  return false;
}

}  // namespace zq
