// For tests: a folder of its own in the temporary folder, removed with what
// is in it.
#ifndef ZQ_BUG_HANDLER_WIN_SCRATCH_FOLDER_WIN_H_
#define ZQ_BUG_HANDLER_WIN_SCRATCH_FOLDER_WIN_H_

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zq {

class ScratchFolder {
 public:
  // Named after `prefix`, the process and a count, so that no two meet.
  explicit ScratchFolder(const std::wstring& prefix) {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp) + prefix + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(next_++) +
            L"\\";
    made_ = CreateDirectoryW(path_.c_str(), nullptr) != 0;
  }
  ~ScratchFolder() {
    for (const std::wstring& name : Names()) {
      const std::wstring path = path_ + name;
      if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
    }
    RemoveDirectoryW(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return made_; }
  // Ends in a backslash.
  const std::wstring& path() const { return path_; }

  // The names in the folder, sorted.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW((path_ + L"*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static inline int next_ = 0;
  std::wstring path_;
  bool made_ = false;
};

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_WIN_SCRATCH_FOLDER_WIN_H_
