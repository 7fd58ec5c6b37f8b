/*
 * Implements the manifest file helpers over Win32 calls, widening UTF-8 paths for each call.
 * WriteFilesAtomically stages every text in a temporary beside its target before renaming any of
 * them, and deletes leftover temporaries whatever the outcome. Failures are printed to stderr
 * through Complain, which adds an administrator hint on access denied. ReadFileText, RemoveFile
 * and SamePath serve the install and uninstall checks of whether a manifest exists, is ours and is
 * still named.
 */
#include "setup/win/manifest_files_win.h"

#include <windows.h>

#include <iostream>

#include "platform/win/unique_handle.h"
#include "platform/win/win_status.h"
#include "platform/win/win_text.h"

namespace zq {
namespace {

void Complain(const std::string& what, const std::string& path, DWORD error) {
  std::cerr << "zq_ext_chrome_setup: cannot " << what << " " << path << ": " << Win32ErrorText(error)
            << (error == ERROR_ACCESS_DENIED ? " (a host in a protected folder needs an administrator)" : "") << "\n";
}

// Writes `text` to a new file beside `target`; its path, or "" after
// printing why.
std::string WriteTemporary(const std::string& target, const std::string& text) {
  // Names are the target plus ".tmp" and the process id, then "-1", "-2" and so on. CREATE_NEW
  // makes a taken name fail with ERROR_FILE_EXISTS instead of overwriting it, so a leftover from
  // an earlier run is stepped over. After 100 taken names it gives up.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path =
        target + ".tmp" + std::to_string(GetCurrentProcessId()) + (attempt ? "-" + std::to_string(attempt) : "");
    UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
      Complain("write in the folder of", target, error);
      return "";
    }
    DWORD written = 0;
    // A short write counts as failure. FlushFileBuffers puts the bytes on disk before the rename
    // can expose them.
    const bool ok = WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size() && FlushFileBuffers(file.get());
    const DWORD error = GetLastError();
    // Closed first: the file was opened with no sharing and must be free for the later rename or
    // for the delete here.
    file.reset();
    if (ok) return path;
    Complain("write", path, error);
    DeleteFileW(WideFromUtf8(path).c_str());
    return "";
  }
  Complain("write in the folder of", target, ERROR_FILE_EXISTS);
  return "";
}

}  // namespace

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> ReadFileText(const std::string& path) {
  // Read and write sharing lets a file that others hold open still be read.
  UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) return text;
    // A manifest is a few hundred bytes; anything this large is not one.
    if (text.size() > (1u << 20)) return std::nullopt;
    text.append(buffer, got);
  }
}

bool WriteFilesAtomically(const std::vector<FileWrite>& writes) {
  std::vector<std::string> temporaries;
  bool ok = true;
  for (const FileWrite& write : writes) {
    const std::string temporary = WriteTemporary(write.path, write.text);
    if (temporary.empty()) {
      ok = false;
      break;
    }
    temporaries.push_back(temporary);
  }
  // Renames start only when every temporary was written. A failed rename stops the rest, but
  // targets already renamed keep their new text.
  for (size_t i = 0; ok && i < temporaries.size(); ++i) {
    if (!MoveFileExW(WideFromUtf8(temporaries[i]).c_str(), WideFromUtf8(writes[i].path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      Complain("write", writes[i].path, GetLastError());
      ok = false;
    } else {
      // A cleared entry marks a temporary that became its target, so the cleanup below skips it.
      temporaries[i].clear();
    }
  }
  for (const std::string& temporary : temporaries) {
    if (!temporary.empty()) DeleteFileW(WideFromUtf8(temporary).c_str());
  }
  return ok;
}

bool RemoveFile(const std::string& path) {
  if (DeleteFileW(WideFromUtf8(path).c_str())) return true;
  const DWORD error = GetLastError();
  // An already missing file or folder counts as removed.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  Complain("remove", path, error);
  return false;
}

bool SamePath(const std::string& a, const std::string& b) {
  std::wstring wide_a = WideFromUtf8(a), wide_b = WideFromUtf8(b);
  for (std::wstring* wide : {&wide_a, &wide_b}) {
    // Slashes become backslashes and CompareStringOrdinal with TRUE ignores case, so "C:/A/x.json"
    // equals "c:\a\X.JSON". No other normalisation is done, so ".." segments make paths differ.
    for (wchar_t& unit : *wide) unit = unit == L'/' ? L'\\' : unit;
  }
  return CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                              static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace zq
