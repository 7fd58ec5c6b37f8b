/*
 * Reports the OS version and a file's version resource. OsRelease finds RtlGetVersion at run time
 * in the already loaded ntdll.dll and formats major.minor.build. ReadFileVersion sizes, reads and
 * queries the root block of the version resource. Every failed step yields nullopt rather than a
 * partial answer.
 */
#include "platform/win/system_info_win.h"

#include <windows.h>

#include <vector>

#include "platform/win/win_text.h"

namespace zq {
namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);

}  // namespace

std::optional<std::string> WinSystemInfo::OsRelease() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return std::nullopt;
  const auto get_version = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (get_version == nullptr) return std::nullopt;
  OSVERSIONINFOW info{};
  // RtlGetVersion needs the structure's size set before the call.
  info.dwOSVersionInfoSize = sizeof info;
  // A non-zero NTSTATUS is a failure, and the fields are then not used.
  if (get_version(&info) != 0) return std::nullopt;
  return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
         std::to_string(info.dwBuildNumber);
}

std::optional<FileVersion> WinSystemInfo::ReadFileVersion(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const std::wstring wide = WinWide(Utf8ToWide(path));
  // Only plain files: the version API would otherwise open whatever the
  // name leads to.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
  // Zero also covers a file without a version resource.
  if (size == 0) return std::nullopt;
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(wide.c_str(), 0, size, data.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The length and signature checks reject a root block that is not a whole VS_FIXEDFILEINFO.
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD) {
    return std::nullopt;
  }
  // dwFileVersionMS holds major and minor, dwFileVersionLS build and revision, each 16 bits.
  return FileVersion{fixed->dwFileVersionMS, fixed->dwFileVersionLS};
}

}  // namespace zq
