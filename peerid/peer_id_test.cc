/*
 * Checks the peer ID code against an in-memory platform. Each case builds a MemoryPlatform with
 * files, disks, adapters, folder rules and queued random draws, calls one function, then reads
 * back what was written to the shared store. Base36Triplet, ProductCharacter and RandomDraw are
 * checked on fixed numbers; GetStoreFolder on which folder chain it picks or makes;
 * GetPeerIdSuffix on the order of stored "rand", serial hash and draws; GeneratePeerId on when a
 * stored record is kept; and GetPeerId on buffer, length and cache handling. Suffixes such as
 * "59D" are fixed expected outputs for kSerial.
 */
#include "peerid/peer_id.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "peerid/fuzzy_codec.h"
#include "peerid/hex_codec.h"
#include "peerid/store_text.h"
#include "peerid/test_machine.h"
#include "peerid/test_record.h"
#include "platform/profile_files.h"

namespace zq {
namespace {

// When a case sets no system_root, the shared store and system store are read and written at these
// paths; with system_root "/root" the machine-wide chain moves under it.
constexpr char kStoreFolder[] = "/var/lib/Quorrel Network/DoravadeDev";
constexpr char kStore[] = "/var/lib/Quorrel Network/DoravadeDev/pub_store.dat";
constexpr char kSystemStore[] = "/etc/quorrel/pub_store.dat";
constexpr char kSerial[] = "WD-WCAV12345678";
constexpr char kMachineId[] = "1234abcd5e6f708192a3b4c5d6e7f809\n";

class PeerIdTest : public testing::Test {
 protected:
  // The value of `key` in section "peerid" of the shared store, or nullopt when the store or the
  // key is absent.
  std::optional<std::string> Stored(const char* key) {
    return ReadProfileString(memory_.files, memory_.profile_codec, kStore, "peerid", key);
  }
  // The decoded record; an absent "computer" is decoded from "".
  std::string StoredRecord() { return DecodeStoreText(Stored("computer").value_or("")); }
  void SetStore(const std::string& content) { memory_.files.contents()[kStore] = content; }
  void SetDiskSerial(const std::string& serial) { AddDisk(memory_, "sda", "device/serial", serial + "\n"); }

  MemoryPlatform memory_;
};

// Worked: 65534 mod 46655 = 18879 = 15 + 20*36 + 14*1296, giving the digits F, K, E in that order;
// 46656 wraps to 1, giving "100", so 46655 and 0 both give "000".
TEST(PeerIdPartsTest, Base36Triplet) {
  struct {
    uint32_t n;
    const char* triplet;
  } const cases[] = {
      {0, "000"},       {11, "B00"},      {36, "010"},      {1296, "001"},       {46654, "YZZ"},
      {46655, "000"},   {46656, "100"},   {65534, "FKE"},   {0xFFFFFFFF, "901"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base36Triplet(c.n), c.triplet) << c.n;
}

// The alphabet has no "7", so 0x20 (bit length 6) lands on "8"; 3 has the same bit length as 2 and
// gives "3"; 0x800000 has bit length 24, and index 24 is "Q"; any value with bit 31 set has length
// 32 and gives "Y".
TEST(PeerIdPartsTest, ProductCharacter) {
  struct {
    uint32_t flags;
    char character;
  } const cases[] = {
      {0, '1'},  {1, '2'},  {2, '3'},   {3, '3'},        {0x10, '6'},          {0x20, '8'},
      {0x40, '9'}, {0x80, 'A'}, {0x800000, 'Q'}, {0x80000000, 'Y'}, {0xFFFFFFFF, 'Y'},
  };
  for (const auto& c : cases) EXPECT_EQ(ProductCharacter(c.flags), c.character) << c.flags;
}

// Only the low 15 bits of each draw count: 0xFFFFFFFF gives 32767 twice, summing to 65534, while
// 0x18000 and 0x8001 give 0 and 1, summing to 1.
TEST(PeerIdPartsTest, RandomDrawAddsTwoFifteenBitDraws) {
  MemoryPlatform memory;
  memory.random.draws = {0xFFFFFFFF, 0xFFFFFFFF, 0x18000, 0x8001};
  EXPECT_EQ(RandomDraw(memory.random), 65534u);
  EXPECT_EQ(RandomDraw(memory.random), 1u);
}

// Without create, an absent folder yields "" and nothing is made; with create, every level from
// var down is made.
TEST_F(PeerIdTest, StoreFolderChain) {
  memory_.folders.system_root = "/root";
  memory_.files.AddFolder("/root");
  EXPECT_EQ(GetStoreFolder(memory_.platform, false), "") << "none there yet";
  EXPECT_FALSE(memory_.files.HasFolder("/root/var")) << "nothing made without create";

  EXPECT_EQ(GetStoreFolder(memory_.platform, true), std::string("/root") + kStoreFolder);
  for (const char* folder : {"/root/var", "/root/var/lib", "/root/var/lib/Quorrel Network"}) {
    EXPECT_TRUE(memory_.files.HasFolder(folder)) << folder;
  }
  EXPECT_TRUE(memory_.files.HasFolder(std::string("/root") + kStoreFolder));
}

// Where the machine-wide folder will not do, the user's own data folder
// stands in: never a folder that other users can write, such as tmp.
TEST_F(PeerIdTest, StoreFolderFallsBackToTheUsersDataFolder) {
  const std::string machine = std::string("/root") + kStoreFolder;
  const std::string user = "/home/user/.local/share/Quorrel Network/DoravadeDev";
  struct {
    const char* name;
    std::function<void(MemoryFolderMaker&)> set_up;
    std::string folder;
  } const cases[] = {
      {"machine_wide_made", [](MemoryFolderMaker&) {}, machine},
      {"machine_wide_cannot_be_made",
       [](MemoryFolderMaker& maker) { maker.refused.insert("/root/var/lib/Quorrel Network"); }, user},
      {"machine_wide_not_writable", [&](MemoryFolderMaker& maker) { maker.read_only.insert(machine); }, user},
      {"machine_wide_parent_of_another_user",
       [](MemoryFolderMaker& maker) { maker.others.insert("/root/var/lib/Quorrel Network"); }, user},
      {"machine_wide_folder_of_another_user", [&](MemoryFolderMaker& maker) { maker.others.insert(machine); }, user},
      {"machine_wide_store_of_another_user",
       [&](MemoryFolderMaker& maker) { maker.others.insert(machine + "/pub_store.dat"); }, user},
      {"neither_will_do",
       [&](MemoryFolderMaker& maker) {
         maker.read_only.insert(machine);
         maker.others.insert(user + "/pub_store.dat");
       },
       ""},
  };
  // Each case gets a fresh platform, and the second call without create must return the same
  // folder, so a folder made by the first call is accepted as it stands. No case may end in
  // /root/tmp.
  for (const auto& c : cases) {
    MemoryPlatform memory;
    memory.folders.system_root = "/root";
    memory.files.AddFolder("/root");
    c.set_up(memory.folder_maker);
    EXPECT_EQ(GetStoreFolder(memory.platform, true), c.folder) << c.name;
    EXPECT_EQ(GetStoreFolder(memory.platform, false), c.folder) << c.name << ", made before";
    EXPECT_FALSE(memory.files.HasFolder("/root/tmp")) << c.name;
  }

  // With no user data folder and the machine-wide chain refused at its first level, there is no
  // store anywhere. The ID still comes out, its drawn suffix turned into "ZZZ" because it cannot
  // be stored, and no file is written.
  MemoryPlatform no_home;
  no_home.folders.system_root = "/root";
  no_home.folders.app_data = std::nullopt;
  no_home.folder_maker.refused.insert("/root/var");
  EXPECT_EQ(GetStoreFolder(no_home.platform, true), "");
  EXPECT_EQ(GeneratePeerId(no_home.platform).substr(12), "ZZZ1") << "a drawn suffix that cannot be kept";
  EXPECT_TRUE(no_home.files.contents().empty()) << "no store written anywhere";
}

// Windows roots hold backslashes: the chain below them is joined with "/",
// which the Win32 file functions take as well.
TEST(PeerIdStoreTest, WindowsFolders) {
  // The expected paths join the backslash roots with "/" below them; the system store is read
  // straight from the system folder, with no chain of its own.
  const std::string store = "C:\\ProgramData/Quorrel Network/DoravadeDev/pub_store.dat";
  const std::string system_store = "C:\\windows\\system32/pub_store.dat";
  MemoryPlatform memory;
  memory.folders.common_app_data = "C:\\ProgramData";
  memory.folders.system_folder = "C:\\windows\\system32";
  memory.files.AddFolder("C:\\ProgramData");
  memory.files.contents()[system_store] = "[peerid]\nrand=Q2X\n";

  EXPECT_EQ(GetStoreFolder(memory.platform, true), "C:\\ProgramData/Quorrel Network/DoravadeDev");
  EXPECT_TRUE(memory.files.HasFolder("C:\\ProgramData/Quorrel Network"));
  EXPECT_EQ(GetPeerIdSuffix(memory.platform, ""), "Q2X") << "read from the system folder's store";
  EXPECT_EQ(GeneratePeerId(memory.platform).substr(12), "Q2X1");
  EXPECT_TRUE(ReadProfileString(memory.files, memory.profile_codec, store, "peerid", "computer")) << "the record lands in ProgramData";

  // When the common data folder is missing, the user's data folder chain is used instead.
  MemoryPlatform no_common;
  no_common.folders.no_common_app_data = true;
  EXPECT_EQ(GetStoreFolder(no_common.platform, true), "/home/user/.local/share/Quorrel Network/DoravadeDev");
}

// The cases trace the order of sources. A shared "rand" of three characters other than "000" wins
// over everything; an empty one gives "ZZZ". A shared "000" or a wrong length passes on to the
// system store, whose section and key match regardless of case and spaces around "=". An empty or
// wrong-length system value passes on to the serial hash. The shared value is left as it was in
// all these cases.
TEST_F(PeerIdTest, Suffix) {
  struct {
    const char* name;
    std::optional<std::string> shared;  // the shared store's content
    std::optional<std::string> system;  // the system store's content
    std::string serial;
    std::vector<uint32_t> draws;
    bool fail_writes;
    std::string suffix;
    std::optional<std::string> rand_after;  // the shared "rand" afterwards
  } const cases[] = {
      {"serial_hash", std::nullopt, std::nullopt, kSerial, {}, false, "59D", std::nullopt},
      {"other_characters_count_as_d", std::nullopt, std::nullopt, "-", {}, false, "E00", std::nullopt},
      {"shared_rand_first", "[peerid]\nrand=K2P\n", "[peerid]\nrand=Q2X\n", kSerial, {}, false, "K2P", "K2P"},
      {"shared_rand_empty", "[peerid]\nrand=\n", "[peerid]\nrand=Q2X\n", kSerial, {}, false, "ZZZ", ""},
      {"shared_rand_zero_then_system", "[peerid]\nrand=000\n", "[PEERID]\nRand = Q2X\n", kSerial, {}, false,
       "Q2X", "000"},
      {"shared_rand_short_then_system", "[peerid]\nrand=AB\n", "[peerid]\nrand=Q2X\n", "", {}, false, "Q2X",
       "AB"},
      {"empty_system_rand_ignored", std::nullopt, "[peerid]\nrand=\n", kSerial, {}, false, "59D", std::nullopt},
      {"long_system_rand_then_hash", std::nullopt, "[peerid]\nrand=ABCD\n", kSerial, {}, false, "59D",
       std::nullopt},
      {"drawn_and_stored", std::nullopt, std::nullopt, "", {11, 0}, false, "B00", "B00"},
      {"drawn_000_drawn_again", std::nullopt, std::nullopt, "", {0, 0, 36, 0}, false, "010", "010"},
      {"sum_46655_is_000_too", std::nullopt, std::nullopt, "", {32767, 13888, 1, 0}, false, "100", "100"},
      {"drawn_but_unstorable", std::nullopt, std::nullopt, "", {11, 0}, true, "ZZZ", std::nullopt},
      {"draws_stuck_at_000", std::nullopt, std::nullopt, "", {0}, false, "ZZZ", std::nullopt},
  };
  // Draws are used only with no serial: 11+0 = 11 gives "B00"; 0+0 gives "000", which is drawn
  // again, so 36+0 gives "010"; 32767+13888 = 46655 wraps to "000" too, and the next draw 1+0
  // gives "100". A drawn suffix is written as the shared "rand"; when that write fails, or the
  // draws keep giving "000", the result is "ZZZ" and nothing is stored.
  for (const auto& c : cases) {
    MemoryPlatform memory;
    if (c.shared) memory.files.contents()[kStore] = *c.shared;
    if (c.system) memory.files.contents()[kSystemStore] = *c.system;
    memory.random.draws = c.draws;
    memory.files.set_fail_writes(c.fail_writes);
    EXPECT_EQ(GetPeerIdSuffix(memory.platform, c.serial), c.suffix) << c.name;
    EXPECT_EQ(ReadProfileString(memory.files, memory.profile_codec, kStore, "peerid", "rand"), c.rand_after) << c.name;
  }
}

// The cases trace the keeping rules. A stored serial equal to the disk's keeps the whole record,
// even a MAC that no adapter has. Otherwise the stored MAC is kept only while some adapter has it,
// and never when it is "FFFFFFFFFFFF", shorter than 12 characters, or found only on the vmnet1
// adapter. A stored hash survives even when serial and MAC are both replaced, and empty serials
// never count as a match.
TEST_F(PeerIdTest, RecordsAreKeptWhileTheyFitTheMachine) {
  const std::string kept_mac = "0A0B0C0D0E0F";
  const TestAdapter current = {"eth0", 1, "00:11:22:aa:bb:cc"};
  const TestAdapter old = {"eth1", 2, "0a:0b:0c:0d:0e:0f"};
  // A record for another disk whose MAC is on adapter "old" but not on "current".
  const std::string full = EncodeStoreText(RecordText("OLDSERIAL", kept_mac, "K7Q"));
  struct {
    const char* name;
    std::optional<std::string> computer;  // the stored text
    std::string disk_serial;              // empty: no disk
    bool machine_id;
    std::vector<TestAdapter> adapters;
    std::vector<uint32_t> draws;
    std::string serial, mac, hash;        // the record written
  } const cases[] = {
      {"fresh", std::nullopt, kSerial, false, {current}, {}, kSerial, "001122AABBCC", "59D"},
      {"serial_matches_mac_gone", EncodeStoreText(RecordText(kSerial, kept_mac, "K7Q")), kSerial, false, {current}, {},
       kSerial, kept_mac, "K7Q"},
      {"new_disk_mac_present", full, kSerial, false, {current, old}, {}, kSerial, kept_mac, "K7Q"},
      {"both_changed", full, kSerial, false, {current}, {}, kSerial, "001122AABBCC", "K7Q"},
      {"empty_serials_never_match", EncodeStoreText(RecordText("", kept_mac, "K7Q")), "", false, {current}, {}, "",
       "001122AABBCC", "K7Q"},
      {"stored_broadcast_never_present", EncodeStoreText(RecordText("OLDSERIAL", "FFFFFFFFFFFF", "K7Q")), kSerial, false,
       {{"eth9", 1, "ff:ff:ff:ff:ff:ff"}, current}, {}, kSerial, "001122AABBCC", "K7Q"},
      {"stored_vm_host_never_present", EncodeStoreText(RecordText("OLDSERIAL", "005056C00001", "K7Q")), kSerial, false,
       {{"vmnet1", 1, "00:50:56:c0:00:01"}, current}, {}, kSerial, "001122AABBCC", "K7Q"},
      {"short_mac_replaced", EncodeStoreText(RecordText("OLDSERIAL", "0A0B", "K7Q")), kSerial, false, {current}, {}, kSerial,
       "001122AABBCC", "K7Q"},
      {"missing_hash_from_serial", EncodeStoreText(RecordText("OLDSERIAL", kept_mac, "")), kSerial, false, {current, old}, {},
       kSerial, kept_mac, "59D"},
      {"string_entries_only", EncodeStoreText("d4:hashi5e3:mac12:" + kept_mac + "6:serial15:WD-WCAV12345678e"), kSerial,
       false, {current}, {}, kSerial, kept_mac, "59D"},
      {"truncated_after_mac_uses_what_was_read", full.substr(0, 2 * 34), kSerial, false, {current, old}, {},
       kSerial, kept_mac, "K7Q"},
      {"truncated_in_first_entry", full.substr(0, 20), kSerial, false, {old}, {}, kSerial, kept_mac, "59D"},
      {"not_hex", std::string("not hex at all"), kSerial, false, {current}, {}, kSerial, "001122AABBCC", "59D"},
      {"wrong_seed", EncodedWithSeed(RecordText(kSerial, kept_mac, "K7Q"), 0x12345678), kSerial, false, {current}, {},
       kSerial, "001122AABBCC", "59D"},
      {"not_a_dictionary", EncodeStoreText("l12:0A0B0C0D0E0Fe"), kSerial, false, {current}, {}, kSerial, "001122AABBCC",
       "59D"},
      {"volume_serial_for_both", std::nullopt, "", true, {}, {}, "CDAB34120000", "CDAB34120000", "XE1"},
      {"disk_serial_before_volume_serial", std::nullopt, kSerial, true, {}, {}, kSerial, "CDAB34120000", "59D"},
      {"nothing_known", std::nullopt, "", false, {}, {11, 0}, "", "FFFFFFFFFFFF", "B00"},
  };
  // Text that is not hex, was encoded with another seed, or is not a dictionary counts as no
  // record. A non-string hash entry is skipped, so the hash comes from the serial. A record cut
  // short still yields the entries read before the cut. With no disk serial and no adapter, the
  // /etc/machine-id case yields one 12-character value for both serial and MAC; with nothing at
  // all, the MAC part is "FFFFFFFFFFFF" and the suffix is drawn.
  for (const auto& c : cases) {
    MemoryPlatform memory;
    if (c.computer) memory.files.contents()[kStore] = "[peerid]\ncomputer=" + *c.computer + "\n";
    if (!c.disk_serial.empty()) AddDisk(memory, "sda", "device/serial", c.disk_serial + "\n");
    if (c.machine_id) memory.files.contents()["/etc/machine-id"] = kMachineId;
    for (const TestAdapter& adapter : c.adapters) AddAdapter(memory, adapter);
    memory.random.draws = c.draws;

    EXPECT_EQ(GeneratePeerId(memory.platform), c.mac + c.hash + "1") << c.name;
    const auto computer = ReadProfileString(memory.files, memory.profile_codec, kStore, "peerid", "computer");
    EXPECT_EQ(DecodeStoreText(computer.value_or("")), RecordText(c.serial, c.mac, c.hash)) << c.name;
    // "rand" appears in the store only when the suffix had to be drawn; a suffix from a serial
    // hash or from a kept record writes none.
    EXPECT_EQ(ReadProfileString(memory.files, memory.profile_codec, kStore, "peerid", "rand").has_value(), !c.draws.empty()) << c.name;
  }
}

// The record is bencoded with its keys in the order hash, mac, serial, each a length-prefixed
// string, and "computer" holds its store encoding.
TEST_F(PeerIdTest, RecordMatchesItsKnownText) {
  SetDiskSerial(kSerial);
  AddAdapter(memory_, {"eth0", 1, "00:11:22:aa:bb:cc"});
  EXPECT_EQ(GeneratePeerId(memory_.platform), "001122AABBCC59D1");
  EXPECT_EQ(StoredRecord(), "d4:hash3:59D3:mac12:001122AABBCC6:serial15:WD-WCAV12345678e");
  EXPECT_EQ(Stored("computer"), EncodeStoreText("d4:hash3:59D3:mac12:001122AABBCC6:serial15:WD-WCAV12345678e"));
  EXPECT_EQ(Stored("rand"), std::nullopt);
}

// Rewriting "computer" leaves comment lines, the other keys of "peerid" and other sections as they
// were; a stored "rand" supplies the suffix even with no disk.
TEST_F(PeerIdTest, OtherKeysOfTheStoreSurvive) {
  SetStore("; shared with other programs\n[peerid]\nrand=K2P\nother=1\n[more]\nkey=value\n");
  AddAdapter(memory_, {"eth0", 1, "00:11:22:aa:bb:cc"});
  EXPECT_EQ(GeneratePeerId(memory_.platform), "001122AABBCCK2P1");
  const ProfileText store(memory_.files.contents()[kStore]);
  EXPECT_EQ(store.Find("peerid", "other"), "1");
  EXPECT_EQ(store.Find("more", "key"), "value");
  EXPECT_EQ(store.Find("peerid", "rand"), "K2P");
}

// A failed write still gives an ID from the hardware. A drawn suffix, however, becomes "ZZZ", and
// with no adapter the MAC part is "FFFFFFFFFFFF".
TEST_F(PeerIdTest, UnwritableStoreStillGivesAnId) {
  memory_.files.set_fail_writes(true);
  AddAdapter(memory_, {"eth0", 1, "00:11:22:aa:bb:cc"});
  SetDiskSerial(kSerial);
  EXPECT_EQ(GeneratePeerId(memory_.platform), "001122AABBCC59D1");
  MemoryPlatform bare;
  bare.files.set_fail_writes(true);
  bare.random.draws = {11, 0};
  EXPECT_EQ(GeneratePeerId(bare.platform), "FFFFFFFFFFFFZZZ1");
  EXPECT_TRUE(bare.files.contents().empty());
}

// The zeroed 17-byte buffer shows that exactly 16 characters are written, with no terminator;
// flags 0x800000 make "Q" the last character.
TEST_F(PeerIdTest, GetPeerIdFillsTheCallersBuffer) {
  SetDiskSerial(kSerial);
  AddAdapter(memory_, {"eth0", 1, "00:11:22:aa:bb:cc"});
  PeerIdCache cache;
  char buffer[17] = {};
  uint32_t length = 16;
  EXPECT_EQ(GetPeerId(memory_.platform, cache, buffer, &length, 0x800000), kPeerIdOk);
  EXPECT_EQ(length, 16u);
  EXPECT_STREQ(buffer, "001122AABBCC59DQ");

  char first[16];
  char second[16];
  uint32_t first_length = 16;
  // A length above 16 is accepted and set back to 16; calls on one cache give different product
  // characters on the same ID.
  uint32_t second_length = 40;
  EXPECT_EQ(GetPeerId(memory_.platform, cache, first, &first_length, 0), kPeerIdOk);
  EXPECT_EQ(GetPeerId(memory_.platform, cache, second, &second_length, 1), kPeerIdOk);
  EXPECT_EQ(std::string(first, 16), "001122AABBCC59D1");
  EXPECT_EQ(std::string(second, 16), "001122AABBCC59D2");
  EXPECT_EQ(second_length, 16u);
}

// A length that is too short is refused before anything is copied, so buffer and length stay as
// they were. A null buffer or length is refused before generation, so the cache stays empty.
TEST_F(PeerIdTest, GetPeerIdRefusesWithoutTouchingTheBuffer) {
  SetDiskSerial(kSerial);
  PeerIdCache cache;
  char buffer[17];
  std::memset(buffer, 'x', sizeof buffer);
  uint32_t length = 15;
  EXPECT_EQ(GetPeerId(memory_.platform, cache, buffer, &length, 0x800000), kPeerIdTooLong);
  EXPECT_EQ(length, 15u);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(17, 'x'));

  PeerIdCache empty;
  length = 16;
  EXPECT_EQ(GetPeerId(memory_.platform, empty, nullptr, &length, 0), kPeerIdNoBuffer);
  EXPECT_EQ(GetPeerId(memory_.platform, empty, buffer, nullptr, 0), kPeerIdNoBuffer);
  EXPECT_FALSE(empty) << "nothing generated";
  EXPECT_EQ(length, 16u);
}

// After the first call, the cache answers alone: a changed adapter and an emptied store neither
// change the ID nor cause the store to be written again.
TEST_F(PeerIdTest, GetPeerIdGeneratesOncePerCache) {
  SetDiskSerial(kSerial);
  AddAdapter(memory_, {"eth0", 1, "00:11:22:aa:bb:cc"});
  PeerIdCache cache;
  char buffer[16];
  uint32_t length = 16;
  ASSERT_EQ(GetPeerId(memory_.platform, cache, buffer, &length, 0), kPeerIdOk);
  memory_.files.contents().clear();
  AddAdapter(memory_, {"eth0", 1, "02:00:00:00:00:09"});
  ASSERT_EQ(GetPeerId(memory_.platform, cache, buffer, &length, 0), kPeerIdOk);
  EXPECT_EQ(std::string(buffer, 16), "001122AABBCC59D1");
  EXPECT_TRUE(memory_.files.contents().count("/sys/class/net/eth0/address")) << "the store is not written again";
  EXPECT_FALSE(memory_.files.contents().count(kStore));
}

// A bad_alloc during generation yields kPeerIdFailed, leaving cache and buffer unchanged. The next
// call generates afresh, and since no adapter was added, the MAC part is "FFFFFFFFFFFF".
TEST_F(PeerIdTest, GetPeerIdReportsExhaustedMemoryAndTriesAgain) {
  SetDiskSerial(kSerial);
  PeerIdCache cache;
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  uint32_t length = 16;
  memory_.devices.throw_bad_alloc = true;
  EXPECT_EQ(GetPeerId(memory_.platform, cache, buffer, &length, 0), kPeerIdFailed);
  EXPECT_FALSE(cache);
  EXPECT_EQ(std::string(buffer, 16), std::string(16, 'x'));

  memory_.devices.throw_bad_alloc = false;
  EXPECT_EQ(GetPeerId(memory_.platform, cache, buffer, &length, 0), kPeerIdOk);
  EXPECT_EQ(std::string(buffer, 16), "FFFFFFFFFFFF59D1");
}

}  // namespace
}  // namespace zq
