#include "bug_handler/win/report_file_win.h"

#include <cwchar>

#include "bug_handler/fixed_text.h"
#include "bug_handler/report_name.h"

namespace zq {
namespace {

constexpr size_t kMaxStem = 256;
// Room for the longest folder the reporter takes and a stem.
constexpr size_t kMaxDumpPath = 1024 + kMaxStem + 8;

// A file made anew, or INVALID_HANDLE_VALUE with `taken` set when the name
// is in use (by a file or by a folder).
HANDLE CreateNew(const wchar_t* path, bool& taken) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD error = GetLastError();
  taken = file == INVALID_HANDLE_VALUE &&
          (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED);
  return file;
}

// `folder`, `stem` and `extension` in `out`; false when they do not fit.
bool JoinPath(wchar_t* out, size_t capacity, const wchar_t* folder, const char* stem, const wchar_t* extension) {
  const int length = _snwprintf(out, capacity, L"%ls%hs%ls", folder, stem, extension);
  return length >= 0 && static_cast<size_t>(length) < capacity;
}

}  // namespace

bool CreateReportFiles(const wchar_t* folder, const char* prefix, const CivilTime& time, uint64_t pid,
                       wchar_t* text_path, size_t text_path_capacity, ReportFiles& files) {
  files = ReportFiles();
  // A stem of this second and pid is taken only when another process of the
  // same pid crashed in the same second (ids are reused): add a number.
  for (unsigned attempt = 0; attempt <= kMaxReportStemNumber; ++attempt) {
    FixedTextBuffer<kMaxStem> stem;
    wchar_t dump_path[kMaxDumpPath];
    if (!FormatReportStem(stem, prefix, time, pid, attempt) ||
        !JoinPath(text_path, text_path_capacity, folder, stem.c_str(), L".txt") ||
        !JoinPath(dump_path, sizeof dump_path / sizeof dump_path[0], folder, stem.c_str(), L".dmp")) {
      return false;
    }
    bool taken = false;
    files.text = CreateNew(text_path, taken);
    if (files.text == INVALID_HANDLE_VALUE) {
      if (taken) continue;
      return false;
    }
    files.dump = CreateNew(dump_path, taken);
    if (files.dump == INVALID_HANDLE_VALUE && taken) {
      // A dump of this stem is another crash's.
      CloseHandle(files.text);
      DeleteFileW(text_path);
      files.text = INVALID_HANDLE_VALUE;
      continue;
    }
    return true;
  }
  return false;
}

}  // namespace zq
