/*
 * Answers hardware queries from files and links under the system root. Adapters come from the
 * network class folder, sorted by ifindex. The first disk comes from the block folder, its serial
 * from sysfs attributes or its vpd_pg80 page, and a volume serial from the machine ID. Files reads
 * attribute contents; DeviceTree lists folders, follows links, tests entries and sends IDENTIFY to
 * a device node.
 */
#include "platform/sysfs_hardware.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/decimal.h"
#include "base/hex_digit.h"

namespace zq {
namespace {

// Link types of the kernel (ARPHRD_*) that the descriptions name.
constexpr int32_t kLinkTypePpp = 512;
constexpr int32_t kLinkTypeSlipFirst = 256;
constexpr int32_t kLinkTypeSlipLast = 259;

constexpr size_t kMachineIdDigits = 32;
// The page length sits in bytes 2 and 3 of that header, high byte first.
constexpr size_t kVpdHeaderSize = 4;

// One byte of an address: one or two hex digits.
std::optional<uint8_t> ParseAddressByte(std::string_view text) {
  // Only one or two digits are accepted: "a" and "0a" both give 10, while "abc" or an empty part
  // is refused.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<uint8_t>(value);
}

// The colon-separated hex bytes of an address up to the first unreadable
// one, zero-padded to a MAC's six.
std::string AddressBytes(std::string_view address) {
  std::string bytes;
  while (!address.empty()) {
    const size_t colon = std::min(address.find(':'), address.size());
    const std::optional<uint8_t> byte = ParseAddressByte(address.substr(0, colon));
    if (!byte) break;
    bytes.push_back(static_cast<char>(*byte));
    // The min stops the last part, which has no colon after it, from removing past the end.
    address.remove_prefix(std::min(colon + 1, address.size()));
  }
  // For "00:1a:zz", two bytes are read and four zeros added. An address longer than six bytes is
  // kept whole, and an empty one gives six zeros.
  if (bytes.size() < HardwareQueries::kMacBytes) bytes.resize(HardwareQueries::kMacBytes, '\0');
  return bytes;
}

}  // namespace

std::string SysfsHardware::Under(const std::string& path) { return folders_.SystemRoot() + path; }

std::optional<std::string> SysfsHardware::ReadAttribute(const std::string& path) {
  std::optional<std::string> text = files_.ReadFile(path);
  if (text && !text->empty() && text->back() == '\n') text->pop_back();
  return text;
}

std::string SysfsHardware::Description(const std::string& adapter) {
  std::string description;
  if (const auto driver = devices_.LinkTarget(adapter + "/device/driver")) {
    // For a target "a/b/drv" this keeps "drv". With no slash, rfind gives npos, npos + 1 wraps to
    // 0, and the whole target is kept.
    description = driver->substr(driver->rfind('/') + 1);
  }
  // This runs even when no driver was found, which leaves a description that starts with a space.
  if (!devices_.EntryExists(adapter + "/device")) description += " Virtual";
  const std::optional<int32_t> type = ParsePlainDecimal(ReadAttribute(adapter + "/type").value_or(""));
  // An empty type matches neither test, since an empty optional never equals a number.
  if (type == kLinkTypePpp) description += " PPP";
  if (type && *type >= kLinkTypeSlipFirst && *type <= kLinkTypeSlipLast) description += " SLIP";
  return description;
}

std::optional<std::vector<AdapterRecord>> SysfsHardware::ListAdapters() {
  const std::string root = Under("/sys/class/net");
  std::vector<std::pair<int32_t, std::string>> found;
  for (const std::string& name : devices_.ListFolder(root)) {
    const std::string folder = root + "/" + name;
    if (const auto index = ParsePlainDecimal(ReadAttribute(folder + "/ifindex").value_or(""))) {
      found.emplace_back(*index, folder);
    }
  }
  // Too many adapters make the whole list unusable, not a list cut short.
  if (found.size() > kMaxAdapters) return std::nullopt;
  // Pairs sort by index first, so the list follows ifindex order; equal indexes fall back to the
  // folder name.
  std::sort(found.begin(), found.end());
  std::vector<AdapterRecord> adapters;
  for (const auto& [index, folder] : found) {
    adapters.push_back({Description(folder), AddressBytes(ReadAttribute(folder + "/address").value_or(""))});
  }
  return adapters;
}

// The first in byte order with a device behind it, which leaves out loop,
// RAM and mapper devices.
std::optional<std::string> SysfsHardware::FirstDisk() {
  const std::string root = Under("/sys/block");
  std::vector<std::string> names = devices_.ListFolder(root);
  // Names sort as plain bytes, so "nvme0n1" comes before "sda".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (devices_.EntryExists(root + "/" + name + "/device")) return name;
  }
  return std::nullopt;
}

std::optional<std::string> SysfsHardware::FirstDiskIdentify(IdentifyMethod method) {
  if (method != IdentifyMethod::kSmart) return std::nullopt;
  const std::optional<std::string> disk = FirstDisk();
  if (!disk) return std::nullopt;
  return devices_.AtaIdentify(Under("/dev/") + *disk);
}

// The driver's own attribute where it has one, else the unit serial number
// page of a SCSI disk.
std::optional<StorageSerial> SysfsHardware::FirstDiskStorageSerial() {
  const std::optional<std::string> disk = FirstDisk();
  if (!disk) return std::nullopt;
  const std::string block = Under("/sys/block/") + *disk;
  for (const char* attribute : {"/device/serial", "/serial"}) {
    if (auto text = ReadAttribute(block + attribute)) return StorageSerial{std::move(*text), false};
  }
  const std::optional<std::string> page = files_.ReadFile(block + "/device/vpd_pg80");
  if (!page || page->size() < kVpdHeaderSize) return std::nullopt;
  // Header bytes 0x00 and 0x08 give a length of 8. substr stops at the page's end when the length
  // claims more.
  const size_t length = static_cast<uint8_t>((*page)[2]) * 256u + static_cast<uint8_t>((*page)[3]);
  return StorageSerial{page->substr(kVpdHeaderSize, length), false};
}

std::optional<uint32_t> SysfsHardware::SystemVolumeSerial() {
  const std::optional<std::string> id = ReadAttribute(Under("/etc/machine-id"));
  if (!id || id->size() != kMachineIdDigits ||
      !std::all_of(id->begin(), id->end(), [](char c) { return HexDigitValue(c) >= 0; })) {
    return std::nullopt;
  }
  uint32_t serial = 0;
  // The first eight hex digits, most significant first, make the 32 bits: "1234abcd…" gives
  // 0x1234ABCD. The check above guarantees that every digit is valid.
  for (size_t i = 0; i < 8; ++i) serial = serial * 16 + static_cast<uint32_t>(HexDigitValue((*id)[i]));
  return serial;
}

}  // namespace zq
