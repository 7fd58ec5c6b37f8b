// The setup program's files on Windows: its own folder, and the manifests
// it writes beside the host, all or nothing: each is first written to a
// temporary file in the same folder, and only when all of them are written
// do they replace their targets (MoveFileExW, MOVEFILE_REPLACE_EXISTING).
// Paths are UTF-8. Not thread-safe; one setup process at a time is assumed.
#ifndef ZQ_TOOLS_SETUP_MANIFEST_FILES_WIN_H_
#define ZQ_TOOLS_SETUP_MANIFEST_FILES_WIN_H_

#include <optional>
#include <string>
#include <vector>

namespace zq {

// Whether `path` names a file (not a folder).
bool IsFile(const std::string& path);

// The whole file at `path`; nullopt when it is missing or cannot be read.
std::optional<std::string> ReadFileText(const std::string& path);

struct FileWrite {
  std::string path;
  std::string text;
};

// Writes every file. Returns false after printing why on stderr when any of
// them cannot be written; the targets are then as they were.
bool WriteFilesAtomically(const std::vector<FileWrite>& writes);

// Removes a file; false after printing why when it exists and cannot be
// removed.
bool RemoveFile(const std::string& path);

// The same path to Windows: the case of the letters and "/" against "\"
// ignored.
bool SamePath(const std::string& a, const std::string& b);

}  // namespace zq

#endif  // ZQ_TOOLS_SETUP_MANIFEST_FILES_WIN_H_
