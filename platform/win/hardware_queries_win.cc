#include "platform/win/hardware_queries_win.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>

#include "platform/win/unique_handle.h"
#include "platform/win/win_text.h"

namespace zq {
namespace {

constexpr BYTE kIdentifyDevice = 0xEC;

}  // namespace

std::vector<std::string> WinHardwareQueries::ListFolder(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((WideFromUtf8(path) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name(found.cFileName);
    if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool WinHardwareQueries::EntryExists(const std::string& path) {
  return !path.empty() && GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> WinHardwareQueries::LinkTarget(const std::string&) { return std::nullopt; }

std::optional<std::string> WinHardwareQueries::AtaIdentify(const std::string& device) {
  if (device.rfind("\\\\.\\", 0) != 0) return std::nullopt;  // only devices, never a file
  const UniqueHandle disk(CreateFileW(WideFromUtf8(device).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!disk.valid()) return std::nullopt;
  SENDCMDINPARAMS in{};
  in.cBufferSize = kIdentifySize;
  in.irDriveRegs.bSectorCountReg = 1;
  in.irDriveRegs.bSectorNumberReg = 1;
  in.irDriveRegs.bDriveHeadReg = 0xA0;
  in.irDriveRegs.bCommandReg = kIdentifyDevice;
  std::string out(sizeof(SENDCMDOUTPARAMS) + kIdentifySize, '\0');
  DWORD returned = 0;
  if (!DeviceIoControl(disk.get(), SMART_RCV_DRIVE_DATA, &in, sizeof in, out.data(), static_cast<DWORD>(out.size()),
                       &returned, nullptr)) {
    return std::nullopt;
  }
  const size_t offset = offsetof(SENDCMDOUTPARAMS, bBuffer);
  if (returned < offset + kIdentifySize) return std::nullopt;
  return out.substr(offset, kIdentifySize);
}

}  // namespace zq
