/*
 * Reads identifying data from this machine. It gets network adapter descriptions and addresses
 * through GetAdaptersInfo, 512 bytes of IDENTIFY data from the first disk by one of three routes,
 * the first disk's serial text from the storage driver, and the volume serial of C:\. Each device
 * call goes through Control, which sends a question into a zeroed string and keeps only the bytes
 * the driver reports. The parsers AdapterRecordsFrom, SmartIdentifyCommand, IdentifyAt and
 * SerialTextFromDescriptor then read fields only within those bytes. Device handles are
 * UniqueHandle locals of each function. The SMART route asks SMART_GET_VERSION first, because the
 * device map in its answer picks the IDENTIFY command.
 */
#include "platform/win/hardware_queries_win.h"

// clang-format off
#include <windows.h>
#include <winioctl.h>
#include <ntddscsi.h>
#include <iphlpapi.h>
// clang-format on

#include <algorithm>
#include <cstring>

#include "platform/win/unique_handle.h"

namespace zq {
namespace {

// Device paths for CreateFileW.
constexpr wchar_t kFirstDisk[] = L"\\\\.\\PhysicalDrive0";
constexpr wchar_t kFirstScsiPort[] = L"\\\\.\\Scsi0:";

constexpr uint8_t kIdentifyDevice = 0xEC;
constexpr uint8_t kIdentifyPacketDevice = 0xA1;
// bIDEDeviceMap: bits 0-3 an ATA drive, bits 4-7 an ATAPI drive; drive 0
// is the first of each.
constexpr uint8_t kAtapiDriveZero = 0x10;
// Drive/head register value for the master drive, matching bDriveNumber 0 below.
constexpr uint8_t kDriveHeadMaster = 0xA0;
constexpr DWORD kMiniportIdentify = 0x1B0501;  // IOCTL_SCSI_MINIPORT_IDENTIFY
// Exactly eight characters with no terminator, filling SRB_IO_CONTROL::Signature.
constexpr char kMiniportSignature[8] = {'S', 'C', 'S', 'I', 'D', 'I', 'S', 'K'};
constexpr DWORD kMiniportTimeout = 10000;  // seconds, as the miniport counts

// The data arrays of these structures are declared one byte long: the
// sizes that go to the calls count the data bytes instead.
constexpr size_t kCommandInSize = sizeof(SENDCMDINPARAMS) - 1;                                     // 32
// IDENTIFY data begins after these header bytes, so the SMART answer is 16 + 512 = 528 bytes.
constexpr size_t kCommandOutHeader = offsetof(SENDCMDOUTPARAMS, bBuffer);                          // 16
constexpr size_t kCommandOutSize = kCommandOutHeader + HardwareQueries::kIdentifySize;             // 528
// Here the whole SENDCMDOUTPARAMS is counted, one-byte bBuffer included, so this is one byte more
// than kCommandOutSize: 17 + 512.
constexpr size_t kMiniportAnswerSize = sizeof(SENDCMDOUTPARAMS) + HardwareQueries::kIdentifySize;  // 529
constexpr size_t kMiniportInSize = sizeof(SRB_IO_CONTROL) + kCommandInSize;                        // 60
// The block carries the 28-byte header followed by room for the 529-byte answer.
constexpr size_t kMiniportBlockSize = sizeof(SRB_IO_CONTROL) + kMiniportAnswerSize;                // 557
// In the miniport answer the data follows the SRB header and the SENDCMDOUTPARAMS header: 28 + 16
// = 44.
constexpr size_t kMiniportIdentifyOffset = sizeof(SRB_IO_CONTROL) + kCommandOutHeader;             // 44
// One buffer of 33 + 512 bytes serves as both question and answer in IdentifyBySmartBuffer.
constexpr size_t kSmartBufferSize = sizeof(SENDCMDINPARAMS) + HardwareQueries::kIdentifySize;      // 545
// Room for the descriptor and the strings after it. Only the bytes returned are read.
constexpr size_t kDescriptorSize = 10000;
// If a header ever laid these structures out differently, the build fails instead of sending
// drivers wrong sizes.
static_assert(sizeof(GETVERSIONINPARAMS) == 24 && sizeof(SENDCMDINPARAMS) == 33 && kCommandOutSize == 528 &&
                  sizeof(SRB_IO_CONTROL) == 28 && kMiniportInSize == 60 && kMiniportBlockSize == 557 &&
                  kSmartBufferSize == 545 && sizeof(STORAGE_PROPERTY_QUERY) == 12,
              "the sizes the drivers are asked with");
// Room for kMaxAdapters records as iphlpapi lays them out with a 64-bit
// time_t (648 bytes each); this build's own record may be shorter, and is
// all that is ever read of one.
constexpr size_t kAdapterBufferSize = 10368;
static_assert(sizeof(IP_ADAPTER_INFO) * HardwareQueries::kMaxAdapters <= kAdapterBufferSize,
              "room for the adapter records");

// OPEN_EXISTING makes a missing device yield an invalid handle rather than a new file.
UniqueHandle OpenDevice(const wchar_t* path, DWORD access, DWORD share) {
  return UniqueHandle(CreateFileW(path, access, share, nullptr, OPEN_EXISTING, 0, nullptr));
}

// Sends `code` with `in_size` bytes of `in` and `out` (zeroed by the
// caller) for the answer; `in` may lie in `out`, as the driver reads the
// question before it answers. The bytes returned, or nullopt when the call
// failed.
std::optional<std::string> Control(const UniqueHandle& device, DWORD code, const void* in, size_t in_size,
                                   std::string& out) {
  DWORD returned = 0;
  if (!DeviceIoControl(device.get(), code, const_cast<void*>(in), static_cast<DWORD>(in_size), out.data(),
                       static_cast<DWORD>(out.size()), &returned, nullptr)) {
    return std::nullopt;
  }
  // The count the driver reports is clamped to the buffer, so a larger count cannot lead to
  // reading past it.
  return out.substr(0, std::min<size_t>(returned, out.size()));
}

std::optional<std::string> SmartVersion(const UniqueHandle& disk) {
  // No input. The answer fills one GETVERSIONINPARAMS of 24 bytes.
  std::string version(sizeof(GETVERSIONINPARAMS), '\0');
  return Control(disk, SMART_GET_VERSION, nullptr, 0, version);
}

std::optional<std::string> IdentifyBySmart() {
  const UniqueHandle disk = OpenDevice(kFirstDisk, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!disk.valid()) return std::nullopt;
  // Only the device map counts: a refused call leaves none.
  const std::optional<uint8_t> command = SmartIdentifyCommand(SmartVersion(disk).value_or(""));
  if (!command) return std::nullopt;
  // Zero-initialised, so every register and field not set below is zero.
  SENDCMDINPARAMS in{};
  in.cBufferSize = HardwareQueries::kIdentifySize;
  in.irDriveRegs.bSectorCountReg = 1;
  in.irDriveRegs.bDriveHeadReg = kDriveHeadMaster;
  in.irDriveRegs.bCommandReg = *command;
  in.bDriveNumber = 0;
  // 528 zeroed bytes: the 16-byte header and 512 bytes of data.
  std::string out(kCommandOutSize, '\0');
  // kCommandInSize (32) leaves out the one-byte bBuffer placeholder of the input structure.
  const std::optional<std::string> returned = Control(disk, SMART_RCV_DRIVE_DATA, &in, kCommandInSize, out);
  if (!returned) return std::nullopt;
  return IdentifyAt(*returned, kCommandOutHeader);
}

std::optional<std::string> IdentifyByMiniport() {
  const UniqueHandle port =
      OpenDevice(kFirstScsiPort, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!port.valid()) return std::nullopt;
  // The same string is the question and the answer buffer, as Control allows.
  std::string block = MiniportIdentifyBlock();
  // Only the first 60 bytes are sent as the question, but all 557 receive the answer.
  const std::optional<std::string> returned = Control(port, IOCTL_SCSI_MINIPORT, block.data(), kMiniportInSize, block);
  if (!returned) return std::nullopt;
  return IdentifyAt(*returned, kMiniportIdentifyOffset);
}

// One block is the question and the answer.
std::optional<std::string> IdentifyBySmartBuffer() {
  const UniqueHandle disk =
      OpenDevice(kFirstDisk, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  // Only the success of the version call counts here. Its device map is ignored, and the command
  // is always 0xEC.
  if (!disk.valid() || !SmartVersion(disk)) return std::nullopt;
  std::string block(kSmartBufferSize, '\0');
  // Only the command byte is written into the zeroed block, so cBufferSize and the drive number
  // stay 0.
  block[offsetof(SENDCMDINPARAMS, irDriveRegs) + offsetof(IDEREGS, bCommandReg)] = static_cast<char>(kIdentifyDevice);
  const std::optional<std::string> returned =
      Control(disk, SMART_RCV_DRIVE_DATA, block.data(), sizeof(SENDCMDINPARAMS), block);
  if (!returned) return std::nullopt;
  return IdentifyAt(*returned, kCommandOutHeader);
}

}  // namespace

std::optional<std::vector<AdapterRecord>> AdapterRecordsFrom(const void* buffer, size_t size) {
  if (buffer == nullptr || size < sizeof(IP_ADAPTER_INFO)) return std::nullopt;
  const auto begin = reinterpret_cast<uintptr_t>(buffer);
  // The highest address at which a whole record still fits. For a buffer of three records, last is
  // begin plus two record sizes.
  const uintptr_t last = begin + (size - sizeof(IP_ADAPTER_INFO));
  std::vector<AdapterRecord> records;
  for (auto record = static_cast<const IP_ADAPTER_INFO*>(buffer); record != nullptr; record = record->Next) {
    const auto at = reinterpret_cast<uintptr_t>(record);
    // Checked before the record is read, so a bad Next is never dereferenced.
    if (at < begin || at > last || at % alignof(IP_ADAPTER_INFO) != 0) return std::nullopt;
    // Checked before adding, so one record over the limit returns nullopt. A loop keeps adding
    // records until it reaches this limit.
    if (records.size() == HardwareQueries::kMaxAdapters) return std::nullopt;
    const char* description = record->Description;
    // A description with no zero byte takes the whole field and no more.
    const size_t length = std::find(description, description + sizeof record->Description, '\0') - description;
    // The length is clamped to between six bytes and the field size. AddressLength 4 gives 6
    // bytes; 200 gives sizeof Address.
    const size_t address_length =
        std::max<size_t>(HardwareQueries::kMacBytes, std::min<size_t>(record->AddressLength, sizeof record->Address));
    records.push_back({std::string(description, length),
                       std::string(reinterpret_cast<const char*>(record->Address), address_length)});
  }
  return records;
}

std::optional<uint8_t> SmartIdentifyCommand(std::string_view returned) {
  const size_t at = offsetof(GETVERSIONINPARAMS, bIDEDeviceMap);
  // The map byte itself must have come back, so at least at + 1 bytes are needed.
  if (returned.size() <= at) return std::nullopt;
  const auto map = static_cast<uint8_t>(returned[at]);
  if (map == 0) return std::nullopt;
  // The ATAPI bit wins when both are set: a map of 0x11 gives 0xA1.
  return (map & kAtapiDriveZero) ? kIdentifyPacketDevice : kIdentifyDevice;
}

std::optional<std::string> IdentifyAt(std::string_view returned, size_t offset) {
  // The size is compared with offset first, so the subtraction cannot wrap below zero.
  if (returned.size() < offset || returned.size() - offset < HardwareQueries::kIdentifySize) return std::nullopt;
  return std::string(returned.substr(offset, HardwareQueries::kIdentifySize));
}

std::optional<std::string> SerialTextFromDescriptor(std::string_view returned) {
  const size_t field = offsetof(STORAGE_DEVICE_DESCRIPTOR, SerialNumberOffset);
  DWORD offset = 0;
  // The four bytes of the offset field must all have come back.
  if (returned.size() < field + sizeof offset) return std::nullopt;
  std::memcpy(&offset, returned.data() + field, sizeof offset);
  // An offset equal to the size leaves no text to read, so it fails as well.
  if (offset == 0 || offset >= returned.size()) return std::nullopt;
  const std::string_view text = returned.substr(offset);
  // With no zero byte, find gives npos and the text runs to the end of the returned bytes.
  return std::string(text.substr(0, text.find('\0')));
}

std::string MiniportIdentifyBlock() {
  std::string block(kMiniportBlockSize, '\0');
  SRB_IO_CONTROL header{};
  header.HeaderLength = sizeof(SRB_IO_CONTROL);
  std::memcpy(header.Signature, kMiniportSignature, sizeof header.Signature);
  header.Timeout = kMiniportTimeout;
  header.ControlCode = kMiniportIdentify;
  // Length counts the answer area after the header, 529 bytes, not the question.
  header.Length = kMiniportAnswerSize;
  SENDCMDINPARAMS command{};
  command.irDriveRegs.bCommandReg = kIdentifyDevice;
  command.bDriveNumber = 0;
  std::memcpy(block.data(), &header, sizeof header);
  // The command follows the 28-byte header. The rest of the 557 bytes stays zero.
  std::memcpy(block.data() + sizeof header, &command, sizeof command);
  return block;
}

std::optional<std::vector<AdapterRecord>> WinHardwareQueries::ListAdapters() {
  // Whole records, so that the first is aligned; the call is given exactly
  // kAdapterBufferSize bytes of them.
  std::vector<IP_ADAPTER_INFO> records((kAdapterBufferSize + sizeof(IP_ADAPTER_INFO) - 1) / sizeof(IP_ADAPTER_INFO));
  // A machine with more adapters gets ERROR_BUFFER_OVERFLOW, and no list.
  ULONG room = static_cast<ULONG>(kAdapterBufferSize);
  // The call is told of exactly kAdapterBufferSize bytes, even though the vector may hold a few
  // more.
  if (GetAdaptersInfo(records.data(), &room) != ERROR_SUCCESS) return std::nullopt;
  // GetAdaptersInfo links its records inside this buffer, so the walk is bounded by the same size
  // the call was given.
  return AdapterRecordsFrom(records.data(), kAdapterBufferSize);
}

std::optional<std::string> WinHardwareQueries::FirstDiskIdentify(IdentifyMethod method) {
  switch (method) {
    case IdentifyMethod::kSmart:
      return IdentifyBySmart();
    case IdentifyMethod::kScsiMiniport:
      return IdentifyByMiniport();
    case IdentifyMethod::kSmartBuffer:
      return IdentifyBySmartBuffer();
  }
  // Reached only for a value outside the three named methods.
  return std::nullopt;
}

std::optional<StorageSerial> WinHardwareQueries::FirstDiskStorageSerial() {
  // No read or write access is asked for, and only the property query is sent on this handle.
  const UniqueHandle disk = OpenDevice(kFirstDisk, 0, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!disk.valid()) return std::nullopt;
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  std::string out(kDescriptorSize, '\0');
  const std::optional<std::string> returned = Control(disk, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, out);
  if (!returned) return std::nullopt;
  std::optional<std::string> text = SerialTextFromDescriptor(*returned);
  if (!text) return std::nullopt;
  // true marks the text as one whose character pairs the caller must swap back.
  return StorageSerial{std::move(*text), true};
}

std::optional<uint32_t> WinHardwareQueries::SystemVolumeSerial() {
  wchar_t name[50];  // 100 bytes; a volume label has at most 32 characters
  DWORD serial = 0;
  // The buffer size is given in characters, not bytes. Only the serial is used.
  if (!GetVolumeInformationW(L"C:\\", name, static_cast<DWORD>(std::size(name)), &serial, nullptr, nullptr, nullptr,
                             0)) {
    return std::nullopt;
  }
  return serial;
}

}  // namespace zq
