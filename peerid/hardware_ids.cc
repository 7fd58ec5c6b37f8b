#include "peerid/hardware_ids.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "peerid/hex_codec.h"
#include "peerid/serial_text.h"

namespace zq {
namespace {

constexpr size_t kMacLength = 12;
constexpr size_t kMacBytes = HardwareQueries::kMacBytes;
// The model number's first byte in IDENTIFY data (word 27).
constexpr size_t kModelFirstByte = 54;
// The storage serial is taken when its first character, or its 20th, is a
// letter or digit.
constexpr size_t kSecondSerialCheck = 19;

// Addresses that belong to no machine of their own: blank and broadcast
// fillers, virtual machine host adapters, dial-up and tunnel drivers.
constexpr std::string_view kMacPatterns[] = {
    "000000000000", "111111111111", "EE06756C0000", "05091D2A0000", "044B80808003", "8000600FE800", "NNFFFFFFNNNN",
    "005056C0NNNN", "44455354NNNN", "0000000000NN", "0800NN00000N", "000NNN00000N", "222222222222", "00E006095566",
    "02004C4F4F50", "0250F23D0001", "0600AF090C00", "101111111111", "F8F8F8F8F8F8", "FF075D0C0000",
};

// An adapter whose description holds one of these is not a network card.
constexpr std::string_view kAdapterWords[] = {"PPP", "VMare", "Virtual", "SLIP", "P.P.P"};

// Always six bytes, whatever the address's length.
std::string MacText(const AdapterRecord& adapter) {
  std::string bytes = adapter.address.substr(0, kMacBytes);
  bytes.resize(kMacBytes, '\0');
  return HexEncode(bytes);
}

bool HasAdapterWord(std::string_view description) {
  return std::any_of(std::begin(kAdapterWords), std::end(kAdapterWords),
                     [&](std::string_view word) { return description.find(word) != std::string_view::npos; });
}

void RemoveSpaces(std::string& text) { text.erase(std::remove(text.begin(), text.end(), ' '), text.end()); }

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The common ending of the IDENTIFY methods.
bool SerialFrom(const std::optional<std::string>& identify, std::string& serial) {
  serial = identify ? SerialFromIdentify(*identify) : std::string();
  return !serial.empty();
}

bool ReadSerialBySmart(Platform& platform, std::string& serial) {
  return SerialFrom(platform.hardware.FirstDiskIdentify(IdentifyMethod::kSmart), serial);
}

// A miniport answers for a port whether a drive is there or not: only a
// model number shows that one answered.
bool ReadSerialByScsiMiniport(Platform& platform, std::string& serial) {
  std::optional<std::string> identify = platform.hardware.FirstDiskIdentify(IdentifyMethod::kScsiMiniport);
  if (identify && (identify->size() <= kModelFirstByte || (*identify)[kModelFirstByte] == '\0')) identify.reset();
  return SerialFrom(identify, serial);
}

bool ReadSerialByStorageQuery(Platform& platform, std::string& serial) {
  serial.clear();
  const std::optional<StorageSerial> reported = platform.hardware.FirstDiskStorageSerial();
  if (!reported) return false;
  std::string decoded = DecodeSerialText(reported->text, reported->flip);
  if (decoded.empty() || !(IsAsciiAlnum(decoded[0]) ||
                           (decoded.size() > kSecondSerialCheck && IsAsciiAlnum(decoded[kSecondSerialCheck])))) {
    return false;
  }
  RemoveSpaces(decoded);
  serial = decoded;
  return !serial.empty();
}

bool ReadSerialBySmartBuffer(Platform& platform, std::string& serial) {
  return SerialFrom(platform.hardware.FirstDiskIdentify(IdentifyMethod::kSmartBuffer), serial);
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
  if (ReadSerialBySmart(platform, serial) || ReadSerialByScsiMiniport(platform, serial) ||
      ReadSerialByStorageQuery(platform, serial) || ReadSerialBySmartBuffer(platform, serial)) {
    return true;
  }
  serial.clear();
  return false;
}

bool GetVolumeSerialAsMac(Platform& platform, std::string& text) {
  text.clear();
  const std::optional<uint32_t> serial = platform.hardware.SystemVolumeSerial();
  if (!serial) return false;
  std::string bytes(kMacBytes, '\0');
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>(*serial >> (8 * i) & 0xFF);
  text = HexEncode(bytes);
  return true;
}

bool GetPrimaryMacAddress(Platform& platform, std::string& mac) {
  mac.clear();
  const auto adapters = platform.hardware.ListAdapters();
  if (!adapters) return false;
  for (const AdapterRecord& adapter : *adapters) {
    const std::string text = MacText(adapter);
    if (HasAdapterWord(adapter.description) || MatchMacPattern(text)) continue;
    mac = text;
    return true;
  }
  return false;
}

bool IsMacAddressPresent(Platform& platform, std::string_view mac) {
  if (MatchMacPattern(mac)) return false;
  const auto adapters = platform.hardware.ListAdapters();
  return adapters && std::any_of(adapters->begin(), adapters->end(),
                                 [&](const AdapterRecord& adapter) { return MacText(adapter) == mac; });
}

}  // namespace zq
