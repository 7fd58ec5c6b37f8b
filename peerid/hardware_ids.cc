#include "peerid/hardware_ids.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/decimal.h"
#include "peerid/hex_codec.h"
#include "peerid/serial_text.h"

namespace zq {
namespace {

constexpr size_t kMacLength = 12;

// Addresses that belong to no machine of their own: blank and broadcast
// fillers, virtual machine host adapters, dial-up and tunnel drivers.
constexpr std::string_view kMacPatterns[] = {
    "000000000000", "111111111111", "EE06756C0000", "05091D2A0000", "044B80808003",
    "8000600FE800", "NNFFFFFFNNNN", "005056C0NNNN", "44455354NNNN", "0000000000NN",
    "0800NN00000N", "000NNN00000N", "222222222222", "00E006095566", "02004C4F4F50",
    "0250F23D0001", "0600AF090C00", "101111111111", "F8F8F8F8F8F8", "FF075D0C0000",
};

// An adapter whose description holds one of these is not a network card.
constexpr std::string_view kAdapterWords[] = {"PPP", "VMare", "Virtual", "SLIP", "P.P.P"};

// Link types of the kernel (ARPHRD_*) that the descriptions name.
constexpr int32_t kLinkTypePpp = 512;
constexpr int32_t kLinkTypeSlipFirst = 256;
constexpr int32_t kLinkTypeSlipLast = 259;

struct Adapter {
  std::string mac;
  std::string description;
};

std::string Under(Platform& platform, std::string_view path) {
  return platform.folders.SystemRoot() + std::string(path);
}

// A kernel attribute file without the line feed that ends it.
std::optional<std::string> ReadAttribute(Platform& platform, const std::string& path) {
  std::optional<std::string> text = platform.files.ReadFile(path);
  if (text && !text->empty() && text->back() == '\n') text->pop_back();
  return text;
}

// One byte of an address: one or two hex digits.
std::optional<uint8_t> ParseAddressByte(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<uint8_t>(value);
}

// Always six bytes, whatever the address's length: the first six of its
// colon-separated hex bytes, zeros for those missing or unreadable.
std::string MacText(std::string_view address) {
  std::string bytes(6, '\0');
  for (size_t i = 0; i < bytes.size() && !address.empty(); ++i) {
    const size_t colon = std::min(address.find(':'), address.size());
    const std::optional<uint8_t> byte = ParseAddressByte(address.substr(0, colon));
    if (!byte) break;
    bytes[i] = static_cast<char>(*byte);
    address.remove_prefix(std::min(colon + 1, address.size()));
  }
  return HexEncode(bytes);
}

std::string Description(Platform& platform, const std::string& adapter) {
  std::string description;
  if (const auto driver = platform.hardware.LinkTarget(adapter + "/device/driver")) {
    description = driver->substr(driver->rfind('/') + 1);
  }
  if (!platform.hardware.EntryExists(adapter + "/device")) description += " Virtual";
  const std::optional<int32_t> type = ParsePlainDecimal(ReadAttribute(platform, adapter + "/type").value_or(""));
  if (type == kLinkTypePpp) description += " PPP";
  if (type && *type >= kLinkTypeSlipFirst && *type <= kLinkTypeSlipLast) description += " SLIP";
  return description;
}

// The adapters in ifindex order; nullopt when there are none or more than
// kMaxAdapters: too many adapters make the whole list unusable, not a list
// cut short. An entry without an ifindex (such as a control file beside the
// adapters) is none.
std::optional<std::vector<Adapter>> ReadAdapters(Platform& platform) {
  const std::string root = Under(platform, "/sys/class/net");
  std::vector<std::pair<int32_t, std::string>> found;
  for (const std::string& name : platform.hardware.ListFolder(root)) {
    const std::string folder = root + "/" + name;
    if (const auto index = ParsePlainDecimal(ReadAttribute(platform, folder + "/ifindex").value_or(""))) {
      found.emplace_back(*index, folder);
    }
  }
  if (found.empty() || found.size() > kMaxAdapters) return std::nullopt;
  std::sort(found.begin(), found.end());
  std::vector<Adapter> adapters;
  for (const auto& [index, folder] : found) {
    adapters.push_back({MacText(ReadAttribute(platform, folder + "/address").value_or("")),
                        Description(platform, folder)});
  }
  return adapters;
}

bool HasAdapterWord(std::string_view description) {
  return std::any_of(std::begin(kAdapterWords), std::end(kAdapterWords),
                     [&](std::string_view word) { return description.find(word) != std::string_view::npos; });
}

// The first disk's name: the first in byte order with a device behind it,
// which leaves out loop, RAM and mapper devices.
std::optional<std::string> FirstDisk(Platform& platform) {
  const std::string root = Under(platform, "/sys/block");
  std::vector<std::string> names = platform.hardware.ListFolder(root);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (platform.hardware.EntryExists(root + "/" + name + "/device")) return name;
  }
  return std::nullopt;
}

bool ReadSerialByIdentify(Platform& platform, const std::string& disk, std::string& serial) {
  const std::optional<std::string> identify = platform.hardware.AtaIdentify(Under(platform, "/dev/") + disk);
  serial = identify ? SerialFromIdentify(*identify) : std::string();
  return !serial.empty();
}

// The serial text the kernel keeps for the disk: its own attribute where
// the driver has one, else the unit serial number page of a SCSI disk.
std::optional<std::string> StorageSerialText(Platform& platform, const std::string& disk) {
  const std::string block = Under(platform, "/sys/block/") + disk;
  for (const char* attribute : {"/device/serial", "/serial"}) {
    if (auto text = ReadAttribute(platform, block + attribute)) return text;
  }
  const std::optional<std::string> page = platform.files.ReadFile(block + "/device/vpd_pg80");
  if (!page || page->size() < 4) return std::nullopt;
  const size_t length = static_cast<uint8_t>((*page)[2]) * 256u + static_cast<uint8_t>((*page)[3]);
  return page->substr(4, length);
}

bool ReadSerialByStorageQuery(Platform& platform, const std::string& disk, std::string& serial) {
  serial.clear();
  const std::optional<std::string> text = StorageSerialText(platform, disk);
  if (!text) return false;
  // The kernel's texts are in reading order already: no flip.
  std::string decoded = DecodeSerialText(*text, false);
  const auto is_alnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  if (decoded.empty() || !(is_alnum(decoded[0]) || (decoded.size() >= 20 && is_alnum(decoded[19])))) {
    return false;
  }
  decoded.erase(std::remove(decoded.begin(), decoded.end(), ' '), decoded.end());
  serial = decoded;
  return !serial.empty();
}

}  // namespace

bool MatchMacPattern(std::string_view mac) {
  if (mac.size() != kMacLength) return false;
  return std::any_of(std::begin(kMacPatterns), std::end(kMacPatterns), [&](std::string_view pattern) {
    for (size_t i = 0; i < kMacLength; ++i) {
      if (pattern[i] != 'N' && pattern[i] != mac[i]) return false;
    }
    return true;
  });
}

bool GetDiskSerial(Platform& platform, std::string& serial) {
  serial.clear();
  const std::optional<std::string> disk = FirstDisk(platform);
  if (!disk) return false;
  return ReadSerialByIdentify(platform, *disk, serial) || ReadSerialByStorageQuery(platform, *disk, serial);
}

bool GetVolumeSerialAsMac(Platform& platform, std::string& text) {
  text.clear();
  const std::optional<std::string> id = ReadAttribute(platform, Under(platform, "/etc/machine-id"));
  if (!id || id->size() != 32 || !std::all_of(id->begin(), id->end(), [](char c) { return HexDigitValue(c) >= 0; })) {
    return false;
  }
  uint32_t serial = 0;
  for (size_t i = 0; i < 8; ++i) serial = serial * 16 + static_cast<uint32_t>(HexDigitValue((*id)[i]));
  std::string bytes(6, '\0');
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>(serial >> (8 * i) & 0xFF);
  text = HexEncode(bytes);
  return true;
}

bool GetPrimaryMacAddress(Platform& platform, std::string& mac) {
  mac.clear();
  const auto adapters = ReadAdapters(platform);
  if (!adapters) return false;
  for (const Adapter& adapter : *adapters) {
    if (HasAdapterWord(adapter.description) || MatchMacPattern(adapter.mac)) continue;
    mac = adapter.mac;
    return true;
  }
  return false;
}

bool IsMacAddressPresent(Platform& platform, std::string_view mac) {
  if (MatchMacPattern(mac)) return false;
  const auto adapters = ReadAdapters(platform);
  return adapters && std::any_of(adapters->begin(), adapters->end(),
                                 [&](const Adapter& adapter) { return adapter.mac == mac; });
}

}  // namespace zq
