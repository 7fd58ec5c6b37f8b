/*
 * Checks the hardware identifiers in two ways. The first way uses MemoryPlatform, where adapters,
 * disks and the machine ID are files and device entries that the tests write. The second uses
 * ScriptedHardware, which answers each HardwareQueries call with values a case chooses. Each table
 * case starts from a fresh platform and an output preset to "stale", so it checks both the
 * returned bool and that a failure leaves the output empty. AddAdapter, AddDisk, IdentifyData and
 * TestAdapter come from test_machine.h.
 */
#include "peerid/hardware_ids.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "peerid/test_machine.h"

namespace zq {
namespace {

// A pattern's N matches any character and every other character must match exactly. So lowercase
// hex fails, and so does 005056C10001, whose C1 meets the C0 of 005056C0NNNN. Text that is not 12
// characters long never matches, whatever it holds.
TEST(MacPatternTest, MatchesBuiltInPatterns) {
  struct {
    const char* mac;
    bool matches;
  } const cases[] = {
      {"FFFFFFFFFFFF", true},  {"00FFFFFF1234", true},
      {"005056C00001", true},  {"005056C0ABCD", true},
      {"000000000000", true},  {"0000000000AB", true},
      {"080012000001", true},  {"44455354ABCD", true},
      {"F8F8F8F8F8F8", true},  {"005056C10001", false},
      {"001122AABBCC", false}, {"005056c00001", false},
      {"FFFFFFFFFFF", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchMacPattern(c.mac), c.matches) << c.mac;
}

// Gives count adapters named eth1 to ethN and numbered 1 to count. All but the last carry the
// broadcast address, which a pattern rejects, so only the last adapter's address can ever be
// taken.
std::vector<TestAdapter> Numbered(int count, const std::string& last_address) {
  std::vector<TestAdapter> adapters;
  for (int i = 1; i <= count; ++i) {
    adapters.push_back({"eth" + std::to_string(i), i, i == count ? last_address : "ff:ff:ff:ff:ff:ff"});
  }
  return adapters;
}

// The adapter taken is the first acceptable one by number, not by name. In the first case eth2,
// numbered 1, is all zeros and is skipped, so eth1, numbered 2, is taken before eth0, numbered 3.
// The description words are matched case-sensitively, so "virtual" passes while "VMare" is
// skipped.
TEST(HardwareIdsTest, PrimaryMacAddress) {
  struct {
    const char* name;
    std::vector<TestAdapter> adapters;
    std::string mac;  // empty: none found
  } const cases[] = {
      {"ifindex_order_not_name_order",
       {{"eth0", 3, "00:00:00:00:00:0b"}, {"eth1", 2, "00:11:22:aa:bb:cc"}, {"eth2", 1, "00:00:00:00:00:00"}},
       "001122AABBCC"},
      {"pattern_skipped",
       {{"eth0", 1, "ff:ff:ff:ff:ff:ff"}, {"eth1", 2, "00:50:56:c0:00:08"}, {"eth2", 3, "02:42:ac:11:00:02"}},
       "0242AC110002"},
      {"no_device_is_virtual",
       {{"br0", 1, "02:00:00:00:00:01", "", false}, {"eth0", 2, "02:00:00:00:00:02"}},
       "020000000002"},
      {"ppp_type", {{"ppp0", 1, "02:00:00:00:00:01", "", true, 512}, {"eth0", 2, "02:00:00:00:00:02"}}, "020000000002"},
      {"slip_type_first", {{"sl0", 1, "02:00:00:00:00:01", "", true, 256}, {"eth0", 2, "02:00:00:00:00:02"}}, "020000000002"},
      {"slip_type_last", {{"sl0", 1, "02:00:00:00:00:01", "", true, 259}, {"eth0", 2, "02:00:00:00:00:02"}}, "020000000002"},
      {"type_after_slip", {{"rsrvd0", 1, "02:00:00:00:00:01", "", true, 260}}, "020000000001"},
      {"word_in_driver", {{"eth0", 1, "02:00:00:00:00:01", "VMare"}, {"eth1", 2, "02:00:00:00:00:02"}}, "020000000002"},
      {"words_are_case_sensitive", {{"eth0", 1, "02:00:00:00:00:01", "virtual"}}, "020000000001"},
      {"short_address_padded", {{"tun0", 1, "0a:0b:0c:0d"}}, "0A0B0C0D0000"},
      {"long_address_cut", {{"ib0", 1, "80:00:02:08:fe:80:00:00"}}, "80000208FE80"},
      {"unreadable_address_is_zero", {{"eth0", 1, "zz:11:22:33:44:55"}}, ""},
      {"sixteen_adapters", Numbered(16, "02:00:00:00:00:10"), "020000000010"},
      {"seventeen_adapters", Numbered(17, "02:00:00:00:00:11"), ""},
      {"none", {}, ""},
  };
  // Sixteen adapters still yield the last one's address, but seventeen yield none. An address with
  // a non-hex pair such as zz reads as zeros, which 000000000000 rejects.
  for (const auto& c : cases) {
    MemoryPlatform memory;
    for (const TestAdapter& adapter : c.adapters) AddAdapter(memory, adapter);
    std::string mac = "stale";
    EXPECT_EQ(GetPrimaryMacAddress(memory.platform, mac), !c.mac.empty()) << c.name;
    EXPECT_EQ(mac, c.mac) << c.name;
  }
}

// A net entry with no index, here bonding_masters, is not counted as an adapter. Next to 16
// adapters the last address is still found, where a seventeenth real adapter would leave the
// result empty.
TEST(HardwareIdsTest, EntriesWithoutIfindexAreNoAdapters) {
  MemoryPlatform memory;
  for (const TestAdapter& adapter : Numbered(16, "02:00:00:00:00:10")) AddAdapter(memory, adapter);
  memory.files.contents()["/sys/class/net/bonding_masters"] = "\n";
  memory.devices.entries.insert("/sys/class/net/bonding_masters");
  std::string mac;
  EXPECT_TRUE(GetPrimaryMacAddress(memory.platform, mac));
  EXPECT_EQ(mac, "020000000010");
}

// Presence ignores description and kind, so br0 counts. vmnet1's 005056C00001 is on the machine,
// but it matches 005056C0NNNN and is refused before any adapter is checked. The comparison is
// exact, so lowercase text is never found.
TEST(HardwareIdsTest, MacAddressPresence) {
  MemoryPlatform memory;
  AddAdapter(memory, {"eth0", 1, "00:11:22:aa:bb:cc"});
  AddAdapter(memory, {"br0", 2, "02:00:00:00:00:02", "", false});
  AddAdapter(memory, {"vmnet1", 3, "00:50:56:c0:00:01"});
  AddAdapter(memory, {"eth1", 4, "ff:ff:ff:ff:ff:ff"});
  struct {
    const char* mac;
    bool present;
  } const cases[] = {
      {"001122AABBCC", true},   // the first
      {"020000000002", true},   // a later one, whatever its description
      {"005056C00001", false},  // on the machine, but a pattern
      {"FFFFFFFFFFFF", false}, {"001122AABBCD", false}, {"001122aabbcc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMacAddressPresent(memory.platform, c.mac), c.present) << c.mac;

  // Past the adapter limit, even eth0's address stops counting as present.
  for (const TestAdapter& adapter : Numbered(17, "00:11:22:aa:bb:cc")) AddAdapter(memory, adapter);
  EXPECT_FALSE(IsMacAddressPresent(memory.platform, "001122AABBCC")) << "too many adapters to list";
}

// Only the first disk is asked, chosen by the byte order of its name: nvme0n1 sorts before sda and
// sdb because n is below s. Its IDENTIFY data wins over sysfs text, and device/serial wins over
// serial. A first disk with no serial gives nothing, even when sdb has one.
TEST(HardwareIdsTest, DiskSerial) {
  struct {
    const char* name;
    void (*build)(MemoryPlatform&);
    std::string serial;
  } const cases[] = {
      {"identify_first",
       [](MemoryPlatform& m) {
         AddDisk(m, "sda", "device/serial", "FROMSYSFS\n");
         m.devices.identify["/dev/sda"] = IdentifyData("   FROMIDENTIFY");
       },
       "FROMIDENTIFY"},
      {"blank_identify_then_sysfs",
       [](MemoryPlatform& m) {
         AddDisk(m, "sda", "device/serial", "FROMSYSFS\n");
         m.devices.identify["/dev/sda"] = IdentifyData("");
       },
       "FROMSYSFS"},
      {"device_serial_before_serial",
       [](MemoryPlatform& m) {
         AddDisk(m, "vda", "serial", "SECOND\n");
         m.files.contents()["/sys/block/vda/device/serial"] = "FIRST\n";
       },
       "FIRST"},
      {"disk_serial", [](MemoryPlatform& m) { AddDisk(m, "vda", "serial", "VIRTIO-1\n"); }, "VIRTIO-1"},
      {"vpd_page",
       [](MemoryPlatform& m) {
         // The expected serial drops the field's leading spaces and every byte after the
         // 20-character field. A cut-short page gives what it holds, and a lone header byte gives
         // nothing.
         AddDisk(m, "sda", "device/vpd_pg80",
                 std::string("\0\x80\0\x14", 4) + "     WD-WCAV12345678" + "trailing bytes beyond the page");
       },
       "WD-WCAV12345678"},
      {"vpd_page_cut_short",
       [](MemoryPlatform& m) { AddDisk(m, "sda", "device/vpd_pg80", std::string("\0\x80\0\x14", 4) + "  S9"); }, "S9"},
      {"vpd_header_only", [](MemoryPlatform& m) { AddDisk(m, "sda", "device/vpd_pg80", "\x80"); }, ""},
      {"hex_text_not_flipped", [](MemoryPlatform& m) { AddDisk(m, "sda", "device/serial", "4457572d414d3231\n"); },
       "DWW-AM21"},
      {"inner_spaces_removed", [](MemoryPlatform& m) { AddDisk(m, "sda", "device/serial", "AB 12\n"); }, "AB12"},
      {"first_character_not_alnum", [](MemoryPlatform& m) { AddDisk(m, "sda", "device/serial", "-ABC\n"); }, ""},
      {"twentieth_character_alnum",
       [](MemoryPlatform& m) { AddDisk(m, "sda", "device/serial", "-234567890123456789Z\n"); }, "-234567890123456789Z"},
      {"first_disk_in_byte_order",
       [](MemoryPlatform& m) {
         AddDisk(m, "sdb", "device/serial", "SDB\n");
         AddDisk(m, "sda", "device/serial", "SDA\n");
         AddDisk(m, "nvme0n1", "device/serial", "NVME\n");
       },
       "NVME"},
      {"disks_without_device_skipped",
       [](MemoryPlatform& m) {
         // loop0 has entries but no device folder, so it is passed over even though it has a
         // serial file.
         m.devices.entries.insert("/sys/block/loop0/size");
         m.files.contents()["/sys/block/loop0/serial"] = "LOOP\n";
         AddDisk(m, "sda", "device/serial", "SDA\n");
       },
       "SDA"},
      {"first_disk_without_serial",
       [](MemoryPlatform& m) {
         AddDisk(m, "sda");
         AddDisk(m, "sdb", "device/serial", "SDB\n");
       },
       ""},
      {"no_disk", [](MemoryPlatform&) {}, ""},
  };
  // Sysfs text that looks like hex is decoded with its character pairs kept in order, and inner
  // spaces are removed. A serial is refused when neither its first nor its 20th character is a
  // letter or digit, so -ABC fails while the 20-character text ending in Z passes.
  for (const auto& c : cases) {
    MemoryPlatform memory;
    c.build(memory);
    std::string serial = "stale";
    EXPECT_EQ(GetDiskSerial(memory.platform, serial), !c.serial.empty()) << c.name;
    EXPECT_EQ(serial, c.serial) << c.name;
  }
}

// The first eight hex digits of /etc/machine-id serve as the volume serial: 1234abcd becomes
// 0x1234ABCD, written lowest byte first as CDAB34120000. All 32 digits must be hex, in either
// case, so a 31-digit ID or a trailing g fails. An ID whose first eight digits are zero still
// succeeds, with 000000000000.
TEST(HardwareIdsTest, VolumeSerialFromMachineId) {
  struct {
    const char* name;
    const char* machine_id;  // nullptr: no file
    std::string text;
  } const cases[] = {
      {"lower_case", "1234abcd5e6f708192a3b4c5d6e7f809\n", "CDAB34120000"},
      {"upper_case_no_line_feed", "1234ABCD5E6F708192A3B4C5D6E7F809", "CDAB34120000"},
      {"zero", "00000000000000000000000000000001\n", "000000000000"},
      {"missing", nullptr, ""},
      {"empty", "\n", ""},
      {"uninitialized", "uninitialized\n", ""},
      {"too_short", "1234abcd5e6f708192a3b4c5d6e7f80\n", ""},
      {"not_hex", "1234abcd5e6f708192a3b4c5d6e7f80g\n", ""},
  };
  for (const auto& c : cases) {
    MemoryPlatform memory;
    if (c.machine_id) memory.files.contents()["/etc/machine-id"] = c.machine_id;
    std::string text = "stale";
    EXPECT_EQ(GetVolumeSerialAsMac(memory.platform, text), !c.text.empty()) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

// With system_root set, every adapter, disk, IDENTIFY and machine-id path is looked up under
// /fixture, which is why the IDENTIFY entry is keyed /fixture/dev/sda. One string is reused across
// the three calls, each call overwriting it.
TEST(HardwareIdsTest, EverythingUnderTheSystemRoot) {
  MemoryPlatform memory;
  memory.folders.system_root = "/fixture";
  AddAdapter(memory, {"eth0", 1, "00:11:22:aa:bb:cc"});
  AddDisk(memory, "sda");
  memory.devices.identify["/fixture/dev/sda"] = IdentifyData("S1");
  memory.files.contents()["/fixture/etc/machine-id"] = "1234abcd5e6f708192a3b4c5d6e7f809\n";
  std::string text;
  EXPECT_TRUE(GetPrimaryMacAddress(memory.platform, text));
  EXPECT_EQ(text, "001122AABBCC");
  EXPECT_TRUE(GetDiskSerial(memory.platform, text));
  EXPECT_EQ(text, "S1");
  EXPECT_TRUE(GetVolumeSerialAsMac(memory.platform, text));
  EXPECT_EQ(text, "CDAB34120000");
}

// The system's answers as a test gives them, for the parts of the
// algorithm that the sysfs walk never reaches.
class ScriptedHardware : public HardwareQueries {
 public:
  // Each query returns its field as set, and an unset optional acts as the system refusing.
  std::optional<std::vector<AdapterRecord>> ListAdapters() override { return adapters; }
  // A method missing from the map answers nullopt, so a case lists only the methods that reply.
  std::optional<std::string> FirstDiskIdentify(IdentifyMethod method) override {
    const auto found = identify.find(method);
    if (found == identify.end()) return std::nullopt;
    return found->second;
  }
  std::optional<StorageSerial> FirstDiskStorageSerial() override { return storage; }
  std::optional<uint32_t> SystemVolumeSerial() override { return volume; }

  std::optional<std::vector<AdapterRecord>> adapters;
  std::map<IdentifyMethod, std::string> identify;
  std::optional<StorageSerial> storage;
  std::optional<uint32_t> volume;
};

// Every member except hardware comes from the memory platform, so only the hardware answers are
// scripted.
Platform WithHardware(MemoryPlatform& m, HardwareQueries& hardware) {
  return Platform{m.files,  m.folders, m.keys,     m.registry, m.automation,   m.processes,   m.system,
                  m.http,   m.launcher, hardware, m.random,   m.folder_maker, m.profile_codec};
}

// IDENTIFY data whose model number starts with a character, as a drive
// behind a miniport answers.
std::string NamedDrive(const std::string& serial) {
  // Byte 54 is where the miniport path looks for the model's first byte. Plain IdentifyData is
  // skipped there, as miniport_without_model_skipped shows.
  std::string data = IdentifyData(serial);
  data[54] = 'D';
  return data;
}

// The methods run in the order SMART, SCSI miniport, storage query, SMART buffer, and the first
// non-empty serial wins. Flipped storage text has each character pair swapped, so DWW-AM21 reads
// WD-WMA12, while the odd-length DWW-AM2 loses its last character and reads WD-WMA.
TEST(HardwareIdsTest, DiskSerialMethodsInOrder) {
  using Method = IdentifyMethod;
  struct {
    const char* name;
    std::map<Method, std::string> identify;
    std::optional<StorageSerial> storage;
    std::string serial;
  } const cases[] = {
      {"smart_first",
       {{Method::kSmart, IdentifyData("     WD-WCAV12345678")}, {Method::kScsiMiniport, NamedDrive("S2")}},
       StorageSerial{"S3", true},
       "WD-WCAV12345678"},
      {"blank_smart_then_miniport",
       {{Method::kSmart, IdentifyData("")}, {Method::kScsiMiniport, NamedDrive("AB 12")}},
       std::nullopt,
       "AB12"},
      {"miniport_without_model_skipped",
       {{Method::kScsiMiniport, IdentifyData("S2")}},
       StorageSerial{"DWW-AM21", true},
       "WD-WMA12"},
      {"miniport_answer_too_short", {{Method::kScsiMiniport, "short"}}, std::nullopt, ""},
      {"storage_hex_flipped", {}, StorageSerial{"4457572d414d3231", true}, "WD-WMA12"},
      {"storage_odd_length_flipped", {}, StorageSerial{"DWW-AM2", true}, "WD-WMA"},
      {"storage_not_flipped", {}, StorageSerial{"DWW-AM21", false}, "DWW-AM21"},
      {"storage_refused_then_smart_buffer",
       {{Method::kSmartBuffer, IdentifyData("S4")}},
       StorageSerial{"A-BC", true},  // reads -ACB
       "S4"},
      {"storage_twentieth_character_counts", {}, StorageSerial{"-234567890123456789Z", false}, "-234567890123456789Z"},
      {"smart_buffer_last", {{Method::kSmartBuffer, IdentifyData("S4")}}, std::nullopt, "S4"},
      {"all_blank", {{Method::kSmart, IdentifyData("")}, {Method::kSmartBuffer, IdentifyData("  ")}}, std::nullopt, ""},
      {"nothing_answers", {}, std::nullopt, ""},
  };
  // all_blank shows that a serial of only spaces counts as empty at every step, so the search goes
  // on and ends with nothing.
  for (const auto& c : cases) {
    MemoryPlatform memory;
    ScriptedHardware hardware;
    hardware.identify = c.identify;
    hardware.storage = c.storage;
    Platform platform = WithHardware(memory, hardware);
    std::string serial = "stale";
    EXPECT_EQ(GetDiskSerial(platform, serial), !c.serial.empty()) << c.name;
    EXPECT_EQ(serial, c.serial) << c.name;
  }
}

// Records here are raw bytes. Loopback's six zero bytes match 000000000000 and are skipped.
// Descriptions holding PPP, VMare, Virtual or P.P.P are passed over even with a good address. A
// longer address is cut to six bytes and a shorter one is padded with zero bytes.
TEST(HardwareIdsTest, AdapterRecordsAsTheSystemGivesThem) {
  const std::string six("\x00\x11\x22\xAA\xBB\xCC", 6);
  struct {
    const char* name;
    std::optional<std::vector<AdapterRecord>> adapters;
    std::string mac;
  } const cases[] = {
      {"first_acceptable", std::vector<AdapterRecord>{{"Loopback", std::string(6, '\0')}, {"Realtek PCIe GbE", six}},
       "001122AABBCC"},
      {"words_skip",
       std::vector<AdapterRecord>{{"WAN Miniport (PPP)", six},
                                  {"VMare Network Adapter", six},
                                  {"Hyper-V Virtual Ethernet Adapter", six},
                                  {"P.P.P dial-up", six},
                                  {"Intel(R) Ethernet", std::string("\x02\0\0\0\0\x01", 6)}},
       "020000000001"},
      {"longer_address_cut", std::vector<AdapterRecord>{{"FireWire", six + "\x01\x02"}}, "001122AABBCC"},
      {"short_address_padded", std::vector<AdapterRecord>{{"Tunnel", "\x0a\x0b\x0c\x0d"}}, "0A0B0C0D0000"},
      {"list_refused", std::nullopt, ""},
      {"empty_list", std::vector<AdapterRecord>{}, ""},
  };
  for (const auto& c : cases) {
    MemoryPlatform memory;
    ScriptedHardware hardware;
    hardware.adapters = c.adapters;
    Platform platform = WithHardware(memory, hardware);
    std::string mac = "stale";
    EXPECT_EQ(GetPrimaryMacAddress(platform, mac), !c.mac.empty()) << c.name;
    EXPECT_EQ(mac, c.mac) << c.name;
    // Any address GetPrimaryMacAddress returns must also count as present.
    if (!c.mac.empty()) {
      EXPECT_TRUE(IsMacAddressPresent(platform, c.mac)) << c.name;
    }
  }
}

// With volume unset the query refuses and the stale output is emptied. Setting volume between
// calls takes effect because each query returns the field's current value.
TEST(HardwareIdsTest, VolumeSerialBytesLowestFirst) {
  MemoryPlatform memory;
  ScriptedHardware hardware;
  Platform platform = WithHardware(memory, hardware);
  std::string text = "stale";
  EXPECT_FALSE(GetVolumeSerialAsMac(platform, text));
  EXPECT_EQ(text, "");
  hardware.volume = 0x1234ABCD;
  EXPECT_TRUE(GetVolumeSerialAsMac(platform, text));
  EXPECT_EQ(text, "CDAB34120000");
}

}  // namespace
}  // namespace zq
