#include "peerid/peer_id.h"

#include <cstring>
#include <exception>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "peerid/bencoding.h"
#include "peerid/bencoding_var.h"
#include "peerid/hardware_ids.h"
#include "peerid/store_text.h"
#include "platform/profile_files.h"

namespace zq {
namespace {

constexpr char kStoreName[] = "/pub_store.dat";
constexpr char kSection[] = "peerid";
constexpr char kRecordKey[] = "computer";
constexpr char kRandKey[] = "rand";

constexpr size_t kMacPartLength = 12;
constexpr size_t kSuffixLength = 3;
constexpr char kNoSuffix[] = "000";
constexpr char kUnstoredSuffix[] = "ZZZ";
constexpr char kNoMac[] = "FFFFFFFFFFFF";
constexpr char kGeneratedProduct = '1';

// Every reader of the store reads at most this much of a record's text.
constexpr size_t kMaxRecordText = 2047;

// A source that keeps giving "000" must not hang start-up.
constexpr int kMaxDraws = 1000;

// Three base-36 digits write this many values, "000" to "ZZZ".
constexpr uint32_t kTripletCount = 36 * 36 * 36;  // 46656
// Numbers become triplets modulo one less, so "ZZZ" (kUnstoredSuffix) never
// comes out of a number.
constexpr uint32_t kTripletModulus = kTripletCount - 1;  // 46655
// The serial hash stays below this, so hash + 1 is never 0 mod kTripletModulus.
constexpr uint32_t kSerialHashModulus = kTripletModulus - 1;

constexpr char kProductAlphabet[] = "12345689ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Empty, naming no file, when no folder can be trusted with the store.
std::string StorePath(Platform& platform) {
  const std::string folder = GetStoreFolder(platform, true);
  return folder.empty() ? folder : folder + kStoreName;
}

// Empty, naming no file, when the system folder is unknown.
std::string SystemStorePath(Platform& platform) {
  const std::string folder = platform.folders.SystemFolder();
  return folder.empty() ? folder : folder + kStoreName;
}

// Makes each missing folder of the absolute `path`, outermost first. Only
// "/" separates the steps, so a Windows root such as "C:\ProgramData" is a
// single step, and one that exists is left alone. True when the last one is
// there.
bool MakeFolderChain(Platform& platform, const std::string& path) {
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (!platform.folder_maker.IsFolder(folder) && !platform.folder_maker.MakeFolder(folder).ok()) return false;
    if (end == std::string::npos) return true;
  }
}

bool IsSuffix(const std::string& value) { return value.size() == kSuffixLength && value != kNoSuffix; }

uint32_t SerialDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 10);
  return 13;
}

uint32_t SerialHash(const std::string& serial) {
  uint32_t hash = 0;
  for (char c : serial) hash = (hash * 36 + SerialDigit(c)) % kSerialHashModulus;
  return hash;
}

// The MAC part from the hardware as it is now.
std::string CurrentMacPart(Platform& platform) {
  std::string mac;
  if (GetPrimaryMacAddress(platform, mac) || GetVolumeSerialAsMac(platform, mac)) return mac;
  return kNoMac;
}

struct Record {
  std::string serial;
  std::string mac;
  std::string hash;
};

// Whatever the bytes give: entries read before a malformed spot are used,
// and an entry that is missing or not a string reads as empty.
Record DecodeRecord(const std::string& bytes) {
  std::istringstream in(bytes);
  bencoding::var value;
  BencodeRead(in, value);
  const auto entry = [&](std::string_view key) {
    const bencoding::var& item = value[key];
    return item.kind() == bencoding::var::Kind::kString ? item.as_string() : std::string();
  };
  return Record{entry("serial"), entry("mac"), entry("hash")};
}

}  // namespace

int32_t GetPeerId(Platform& platform, PeerIdCache& cache, char* buffer, uint32_t* length,
                  uint32_t product_flags) {
  if (buffer == nullptr || length == nullptr) return kPeerIdNoBuffer;
  try {
    if (!cache) cache = GeneratePeerId(platform);
    const std::string& id = *cache;
    if (id.size() > *length) return kPeerIdTooLong;
    *length = static_cast<uint32_t>(id.size());
    std::memcpy(buffer, id.data(), id.size());
    buffer[kPeerIdLength - 1] = ProductCharacter(product_flags);
    return kPeerIdOk;
  } catch (const std::exception&) {
    return kPeerIdFailed;
  }
}

std::string GeneratePeerId(Platform& platform) {
  std::string serial;
  if (!GetDiskSerial(platform, serial) && !GetVolumeSerialAsMac(platform, serial)) serial.clear();

  std::string mac;
  std::string hash;
  bool keep_record = false;
  const std::string text =
      ReadProfileString(platform.files, platform.profile_codec, StorePath(platform), kSection, kRecordKey).value_or("");
  const std::string bytes = DecodeStoreText(std::string_view(text).substr(0, kMaxRecordText));
  if (!bytes.empty()) {
    const Record record = DecodeRecord(bytes);
    mac = record.mac.size() == kMacPartLength ? record.mac : CurrentMacPart(platform);
    hash = record.hash.size() == kSuffixLength ? record.hash : GetPeerIdSuffix(platform, serial);
    // Good while the disk is the same, or while the adapter is still here.
    keep_record = (!record.serial.empty() && record.serial == serial) || IsMacAddressPresent(platform, mac);
  }
  if (!keep_record) {
    // The suffix outlives both a new disk and a lost adapter.
    mac = CurrentMacPart(platform);
    if (hash.size() != kSuffixLength) hash = GetPeerIdSuffix(platform, serial);
  }
  SavePeerIdRecord(platform, serial, mac, hash);
  return mac + hash + kGeneratedProduct;
}

std::string GetPeerIdSuffix(Platform& platform, const std::string& serial) {
  const std::string store = StorePath(platform);
  std::string value = ReadProfileString(platform.files, platform.profile_codec, store, kSection, kRandKey).value_or(kNoSuffix);
  // A "rand" left empty on purpose: no suffix is drawn or kept.
  if (value.empty()) return kUnstoredSuffix;
  if (!IsSuffix(value)) {
    const std::string system_value =
        ReadProfileString(platform.files, platform.profile_codec, SystemStorePath(platform), kSection, kRandKey).value_or(kNoSuffix);
    if (!system_value.empty()) value = system_value;
  }
  if (!IsSuffix(value) && !serial.empty()) value = Base36Triplet(SerialHash(serial) + 1);
  if (IsSuffix(value)) return value;

  for (int draw = 0; draw < kMaxDraws; ++draw) {
    value = Base36Triplet(RandomDraw(platform.random));
    if (value == kNoSuffix) continue;
    return WriteProfileString(platform.files, platform.profile_codec, store, kSection, kRandKey, value).ok() ? value : kUnstoredSuffix;
  }
  return kUnstoredSuffix;
}

bool SavePeerIdRecord(Platform& platform, const std::string& serial, const std::string& mac,
                      const std::string& hash) {
  bencoding::var record;
  record["serial"] = serial;
  record["mac"] = mac;
  record["hash"] = hash;
  std::ostringstream out;
  BencodeWrite(out, record);
  const std::string text = EncodeStoreText(out.str());
  return WriteProfileString(platform.files, platform.profile_codec, StorePath(platform), kSection, kRecordKey, text).ok();
}

std::string GetStoreFolder(Platform& platform, bool create) {
  static constexpr std::string_view kCompany = "/Quorrel Network";
  static constexpr std::string_view kProduct = "/DoravadeDev";
  const std::string chain = std::string(kCompany) + std::string(kProduct);
  FolderMaker& folders = platform.folder_maker;
  // The machine-wide folder where this user may keep the store (root, or a
  // user a package gave it to); else the user's own data folder. Never a
  // folder, or a store, that another user could change: the ID would be
  // theirs to choose.
  std::vector<std::string> candidates;
  for (const std::optional<std::string>& base :
       {platform.folders.CommonAppData(), platform.folders.LocalAppDataLow()}) {
    if (base) candidates.push_back(*base + chain);
  }
  // A folder that is a link is judged by itself and by the folder it names
  // ("link/." is that folder): this user's own link may lead to a folder
  // that others can change.
  auto others_can_change = [&folders](const std::string& path) {
    return folders.OthersCanChange(path) || folders.OthersCanChange(path + "/.");
  };
  for (const std::string& folder : candidates) {
    const std::string company = folder.substr(0, folder.size() - kProduct.size());
    if (!(create ? MakeFolderChain(platform, folder) : folders.IsFolder(folder))) continue;
    if (!folders.CanWriteIn(folder) || others_can_change(company) || others_can_change(folder) ||
        folders.OthersCanChange(folder + kStoreName)) {
      continue;
    }
    return folder;
  }
  return "";
}

std::string Base36Triplet(uint32_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  n %= kTripletModulus;
  std::string triplet;
  for (int i = 0; i < 3; ++i) {
    triplet.push_back(kDigits[n % 36]);
    n /= 36;
  }
  return triplet;
}

uint32_t RandomDraw(RandomSource& random) {
  constexpr uint32_t kFifteenBits = 0x7FFF;
  const uint32_t first = random.Draw() & kFifteenBits;
  return first + (random.Draw() & kFifteenBits);
}

char ProductCharacter(uint32_t product_flags) {
  size_t bits = 0;
  for (; product_flags != 0; product_flags >>= 1) ++bits;
  return kProductAlphabet[bits];
}

}  // namespace zq
