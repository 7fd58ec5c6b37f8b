// The harness's tree on Windows: a temporary folder of the test's own, and
// the user's real BHO folder, which the host finds through the known folder
// and no environment can move.
#include <shlobj.h>
#include <windows.h>

#include "platform/win/win_text.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

std::string KnownBhoFolder() {
  wchar_t* path = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppDataLow, 0, nullptr, &path))) return "";
  std::string folder = WideToUtf8(path) + "\\Quorrel Network\\Quorrel\\BHO";
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

HostTree::HostTree() {
  wchar_t temp_folder[MAX_PATH + 1];
  const DWORD units = GetTempPathW(MAX_PATH + 1, temp_folder);
  static LONG count = 0;
  root_ = WideToUtf8(std::wstring(temp_folder, units)) + "zq-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(InterlockedIncrement(&count));
  RemoveTree(root_);
  bho_ = KnownBhoFolder();
  if (bho_.empty()) ADD_FAILURE() << "no LocalAppDataLow folder";
  RemoveTree(bho_);
  MakeFolders(temp());
}

HostTree::~HostTree() {
  RemoveTree(bho_);
  RemoveTree(root_);
}

std::vector<std::string> HostTree::Environment(const std::vector<std::string>& extra) const {
  std::vector<std::string> environment;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
    // Entries such as "=C:=C:\..." hold the current folders of drives.
    if (entry[0] != L'=') environment.push_back(WideToUtf8(entry));
  }
  FreeEnvironmentStringsW(block);
  return MergeEnvironment(std::move(environment), extra);
}

std::string SystemPath(const std::string& build_path) {
  std::string path = build_path;
  if (!path.empty() && path.front() == '/') path = "Z:" + path;
  for (char& byte : path) byte = byte == '/' ? '\\' : byte;
  return path;
}

long Host::PeakMemoryKiB() const { return -1; }

}  // namespace zq
