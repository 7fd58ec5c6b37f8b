// The machine peer ID that the host makes at start-up, seen through the
// store file it writes, on fixture trees laid out as the kernel shows its
// adapters and disks.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "peerid/store_text.h"
#include "peerid/test_record.h"
#include "tests/e2e/host_process.h"

namespace zq {
namespace {

constexpr char kSerial[] = "WD-WCAV12345678";
constexpr char kMachineId[] = "1234abcd5e6f708192a3b4c5d6e7f809\n";
constexpr char kSharedStore[] = "/var/lib/Quorrel Network/DoravadeDev/pub_store.dat";

struct Adapter {
  std::string name;
  int ifindex;
  std::string address;
  std::string driver = "e1000e";  // empty: none
  bool has_device = true;
  int type = 1;
};

void Symlink(const std::string& target, const std::string& link) {
  std::filesystem::create_directory_symlink(target, link);
}

// The machine: adapters and disks as sysfs shows them (class entries are
// links into the device tree), the machine ID, and the stores.
class Machine {
 public:
  explicit Machine(const HostTree& tree) : root_(tree.sysroot()) {}

  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  void AddAdapter(const Adapter& adapter) const {
    const std::string card = adapter.has_device ? "sys/devices/pci0000:00/card-" + adapter.name : "";
    const std::string folder =
        Path((adapter.has_device ? card : std::string("sys/devices/virtual")) + "/net/" + adapter.name);
    MakeFolders(folder);
    MakeFolders(Path("sys/class/net"));
    Symlink(folder, Path("sys/class/net/" + adapter.name));
    WriteFile(folder + "/ifindex", std::to_string(adapter.ifindex) + "\n");
    WriteFile(folder + "/address", adapter.address + "\n");
    WriteFile(folder + "/type", std::to_string(adapter.type) + "\n");
    if (!adapter.has_device) return;
    Symlink("../..", folder + "/device");
    if (adapter.driver.empty()) return;
    MakeFolders(Path("sys/bus/pci/drivers/" + adapter.driver));
    Symlink("../../../bus/pci/drivers/" + adapter.driver, Path(card + "/driver"));
  }

  // A SCSI disk whose serial is in its unit serial number page, and whose
  // device node is a plain file that no identify query works on.
  void AddDisk(const std::string& name, const std::string& serial) const {
    const std::string device = Path("sys/devices/pci0000:00/ata1/" + name);
    MakeFolders(device);
    MakeFolders(Path("sys/block/" + name));
    Symlink(device, Path("sys/block/" + name + "/device"));
    std::string page = std::string("\0\x80\0", 3) + static_cast<char>(serial.size() + 4) + "    " + serial;
    WriteFile(device + "/vpd_pg80", page);
    MakeFolders(Path("dev"));
    WriteFile(Path("dev/" + name), "not a device");
  }

  void SetMachineId() const {
    MakeFolders(Path("etc"));
    WriteFile(Path("etc/machine-id"), kMachineId);
  }

  void SetStore(const std::string& content) const { SetFile(kSharedStore, content); }

  void SetFile(const std::string& relative, const std::string& content) const {
    const std::string path = Path(relative.substr(1));
    MakeFolders(std::filesystem::path(path).parent_path().string());
    WriteFile(path, content);
  }

  // A key of the store's "peerid" section, as the host wrote it.
  std::optional<std::string> Stored(const std::string& key, const std::string& store = kSharedStore) const {
    std::istringstream lines(ReadFile(Path(store.substr(1))).value_or(""));
    std::string line;
    bool in_section = false;
    while (std::getline(lines, line)) {
      if (!line.empty() && line[0] == '[') in_section = line == "[peerid]";
      if (in_section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return std::nullopt;
  }

  // The plain record of the store.
  std::string StoredRecord(const std::string& store = kSharedStore) const {
    return DecodeStoreText(Stored("computer", store).value_or(""));
  }

 private:
  std::string root_;
};

// One host from start to end; the ID is made at start-up.
void RunHost(const HostTree& tree) {
  Host host(tree);
  EXPECT_NE(host.Ask(R"({"funcName":"GetPluginEnabled"})").find(R"("result")"), std::string::npos);
  EXPECT_EQ(host.Finish(), 1);
}

const Adapter kEthernet = {"eth0", 2, "00:11:22:aa:bb:cc"};
const Adapter kLoopback = {"lo", 1, "00:00:00:00:00:00", "", false, 772};

bool IsBase36Triplet(const std::string& text) {
  if (text.size() != 3 || text == "000") return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

TEST(PeerIdE2eTest, DiskSerialGivesTheSuffix) {
  HostTree tree;
  Machine machine(tree);
  machine.AddAdapter(kLoopback);
  machine.AddAdapter(kEthernet);
  machine.AddDisk("sda", kSerial);
  machine.AddDisk("sdb", "OTHERDISK");
  MakeFolders(machine.Path("sys/block/loop0"));  // no device: not a disk
  RunHost(tree);
  EXPECT_EQ(machine.StoredRecord(), "d4:hash3:59D3:mac12:001122AABBCC6:serial15:WD-WCAV12345678e");
  EXPECT_EQ(machine.Stored("rand"), std::nullopt) << "a suffix from the serial is not stored";
}

TEST(PeerIdE2eTest, RandomSuffixIsStoredForTheNextProcess) {
  HostTree tree;
  Machine machine(tree);
  machine.AddAdapter(kEthernet);
  RunHost(tree);
  const std::string suffix = machine.Stored("rand").value_or("");
  EXPECT_TRUE(IsBase36Triplet(suffix)) << suffix;
  EXPECT_EQ(machine.StoredRecord(), RecordText("", "001122AABBCC", suffix));

  machine.SetStore("[peerid]\nrand=" + suffix + "\n");  // the record gone, the suffix kept
  RunHost(tree);
  EXPECT_EQ(machine.StoredRecord(), RecordText("", "001122AABBCC", suffix));
  EXPECT_EQ(machine.Stored("rand"), suffix);
}

TEST(PeerIdE2eTest, EmptyRandGivesZZZ) {
  HostTree tree;
  Machine machine(tree);
  machine.AddAdapter(kEthernet);
  machine.SetStore("[peerid]\nrand=\n");
  RunHost(tree);
  EXPECT_EQ(machine.StoredRecord(), RecordText("", "001122AABBCC", "ZZZ"));
  EXPECT_EQ(machine.Stored("rand"), "");
}

TEST(PeerIdE2eTest, SystemStoreRandWhenTheSharedHasNone) {
  HostTree tree;
  Machine machine(tree);
  machine.AddAdapter(kEthernet);
  machine.SetFile("/etc/quorrel/pub_store.dat", "[peerid]\nrand=Q2X\n");
  RunHost(tree);
  EXPECT_EQ(machine.StoredRecord(), RecordText("", "001122AABBCC", "Q2X"));
  EXPECT_EQ(machine.Stored("rand"), std::nullopt);
}

TEST(PeerIdE2eTest, StoredRecordKeptWhileItFitsTheMachine) {
  const Adapter old_card = {"eth1", 3, "0a:0b:0c:0d:0e:0f"};
  struct {
    const char* name;
    std::string stored;  // plain record
    std::vector<Adapter> adapters;
    std::string written;
  } const cases[] = {
      {"serial_matches_mac_gone", RecordText(kSerial, "0A0B0C0D0E0F", "K7Q"), {kEthernet},
       RecordText(kSerial, "0A0B0C0D0E0F", "K7Q")},
      {"new_disk_mac_present", RecordText("OLDSERIAL", "0A0B0C0D0E0F", "K7Q"), {kEthernet, old_card},
       RecordText(kSerial, "0A0B0C0D0E0F", "K7Q")},
      {"both_changed", RecordText("OLDSERIAL", "0A0B0C0D0E0F", "K7Q"), {kEthernet},
       RecordText(kSerial, "001122AABBCC", "K7Q")},
      {"broadcast_never_present", RecordText("OLDSERIAL", "FFFFFFFFFFFF", "K7Q"),
       {{"eth1", 1, "ff:ff:ff:ff:ff:ff"}, kEthernet}, RecordText(kSerial, "001122AABBCC", "K7Q")},
      {"vm_host_never_present", RecordText("OLDSERIAL", "005056C00001", "K7Q"),
       {{"vmnet1", 1, "00:50:56:c0:00:01"}, kEthernet}, RecordText(kSerial, "001122AABBCC", "K7Q")},
  };
  for (const auto& c : cases) {
    HostTree tree;
    Machine machine(tree);
    for (const Adapter& adapter : c.adapters) machine.AddAdapter(adapter);
    machine.AddDisk("sda", kSerial);
    machine.SetStore("[peerid]\ncomputer=" + EncodeStoreText(c.stored) + "\n");
    RunHost(tree);
    EXPECT_EQ(machine.StoredRecord(), c.written) << c.name;
  }
}

TEST(PeerIdE2eTest, AdaptersChosenByDescriptionAndAddress) {
  struct {
    const char* name;
    std::vector<Adapter> adapters;
    std::string mac;
  } const cases[] = {
      {"descriptions",
       {kLoopback,
        {"br0", 2, "02:00:00:00:00:02", "", false},
        {"ppp0", 3, "02:00:00:00:00:03", "", true, 512},
        {"sl0", 4, "02:00:00:00:00:04", "", true, 256},
        {"eth0", 5, "02:00:00:00:00:05", "VMare"},
        {"eth1", 6, "02:00:00:00:00:06", "virtual"}},
       "020000000006"},
      {"patterns",
       {{"eth0", 1, "ff:ff:ff:ff:ff:ff"}, {"eth1", 2, "00:50:56:c0:00:08"}, {"eth2", 3, "02:42:ac:11:00:02"}},
       "0242AC110002"},
      {"ifindex_order", {{"eth0", 9, "02:00:00:00:00:09"}, {"eth9", 4, "02:00:00:00:00:04"}}, "020000000004"},
  };
  for (const auto& c : cases) {
    HostTree tree;
    Machine machine(tree);
    for (const Adapter& adapter : c.adapters) machine.AddAdapter(adapter);
    machine.AddDisk("sda", kSerial);
    RunHost(tree);
    EXPECT_EQ(machine.StoredRecord(), RecordText(kSerial, c.mac, "59D")) << c.name;
  }
}

TEST(PeerIdE2eTest, MachineIdStandsInForAdaptersAndDisk) {
  struct {
    const char* name;
    int adapters;
    bool disk;
    std::string written;
  } const cases[] = {
      {"sixteen_adapters", 16, true, RecordText(kSerial, "020000000001", "59D")},
      {"seventeen_adapters", 17, true, RecordText(kSerial, "CDAB34120000", "59D")},
      {"no_adapter_no_disk", 0, false, RecordText("CDAB34120000", "CDAB34120000", "XE1")},
  };
  for (const auto& c : cases) {
    HostTree tree;
    Machine machine(tree);
    for (int i = 1; i <= c.adapters; ++i) {
      machine.AddAdapter({"eth" + std::to_string(i), i, "02:00:00:00:00:0" + std::to_string(i % 10)});
    }
    if (c.disk) machine.AddDisk("sda", kSerial);
    machine.SetMachineId();
    RunHost(tree);
    EXPECT_EQ(machine.StoredRecord(), c.written) << c.name;
  }
}

TEST(PeerIdE2eTest, GarbageInTheStoreIsReplaced) {
  const std::string record = EncodeStoreText(RecordText("OLDSERIAL", "0A0B0C0D0E0F", "K7Q"));
  struct {
    const char* name;
    std::string store;
  } const cases[] = {
      {"not_hex", "[peerid]\ncomputer=this is not a record\n"},
      {"wrong_seed", "[peerid]\ncomputer=" + EncodedWithSeed(RecordText(kSerial, "0A0B0C0D0E0F", "K7Q"), 1) + "\n"},
      {"truncated", "[peerid]\ncomputer=" + record.substr(0, 20) + "\n"},
      {"long", "[peerid]\ncomputer=" + std::string(100000, 'F') + "\n"},
      {"binary", std::string("\0\xFF\n[\x01]\n=\r\r\n", 10)},
  };
  for (const auto& c : cases) {
    HostTree tree;
    Machine machine(tree);
    machine.AddAdapter(kEthernet);
    machine.AddDisk("sda", kSerial);
    machine.SetStore(c.store);
    RunHost(tree);
    EXPECT_EQ(machine.StoredRecord(), RecordText(kSerial, "001122AABBCC", "59D")) << c.name;
  }
}

// The store the host keeps in the user's own data folder.
std::string UserStore(const HostTree& tree) {
  return ReadFile(tree.data_home() + "/Quorrel Network/DoravadeDev/pub_store.dat").value_or("(none)");
}

std::string RecordLine(const std::string& plain) { return "computer=" + EncodeStoreText(plain) + "\n"; }

// Where the machine-wide folder cannot be made, the store goes to the
// user's own data folder, never to a folder that others can write.
TEST(PeerIdE2eTest, StoreInTheUsersDataFolderWhenVarLibCannotBeMade) {
  HostTree tree;
  Machine machine(tree);
  machine.AddAdapter(kEthernet);
  machine.AddDisk("sda", kSerial);
  WriteFile(machine.Path("var"), "a file where the folder would be");
  RunHost(tree);
  EXPECT_NE(UserStore(tree).find(RecordLine(RecordText(kSerial, "001122AABBCC", "59D"))), std::string::npos)
      << UserStore(tree);
  EXPECT_FALSE(FileExists(machine.Path("tmp"))) << "nothing under tmp";
}

// A store, or its folder, that another user can change is theirs: the ID
// would be theirs to choose. The host keeps its own in the user's folder.
TEST(PeerIdE2eTest, AStoreOthersCanChangeIsNotTrusted) {
  constexpr uid_t kOtherUser = 65534;
  const std::string planted = "[peerid]\n" + RecordLine(RecordText(kSerial, "0A0B0C0D0E0F", "K7Q"));
  struct {
    const char* name;
    std::string path;  // under the sysroot
    bool chown;        // else made writable by everybody
  } const cases[] = {
      {"store_of_another_user", kSharedStore, true},
      {"folder_of_another_user", "/var/lib/Quorrel Network/DoravadeDev", true},
      {"parent_of_another_user", "/var/lib/Quorrel Network", true},
      {"folder_everybody_writes", "/var/lib/Quorrel Network/DoravadeDev", false},
  };
  std::string skipped;
  for (const auto& c : cases) {
    HostTree tree;
    Machine machine(tree);
    machine.AddAdapter(kEthernet);
    machine.AddDisk("sda", kSerial);
    machine.SetStore(planted);
    const std::string path = machine.Path(c.path.substr(1));
    if (c.chown ? lchown(path.c_str(), kOtherUser, kOtherUser) != 0 : chmod(path.c_str(), 0777) != 0) {
      ASSERT_NE(geteuid(), 0u) << c.name;
      skipped += std::string(" ") + c.name;
      continue;
    }
    RunHost(tree);
    EXPECT_EQ(ReadFile(machine.Path(std::string(kSharedStore).substr(1))), planted) << c.name << ": left alone";
    EXPECT_NE(UserStore(tree).find(RecordLine(RecordText(kSerial, "001122AABBCC", "59D"))), std::string::npos)
        << c.name << ": " << UserStore(tree);
  }
  if (!skipped.empty()) GTEST_SKIP() << "skipped" << skipped << ": giving a file to another user needs root";
}

// Links on the way to the machine-wide store: one of this user's own is
// followed when what it names is as trustworthy as a folder in its place;
// otherwise the store is kept in the user's folder, and the one behind the
// link is left alone.
TEST(PeerIdE2eTest, LinksOnTheWayToTheStore) {
  constexpr uid_t kOtherUser = 65534;
  const std::string planted = "[peerid]\n" + RecordLine(RecordText(kSerial, "0A0B0C0D0E0F", "K7Q"));
  struct {
    const char* name;
    const char* link;  // below "var/lib": made a link to a copy elsewhere
    // Then applied to the copy (the link's target), the link itself or neither.
    bool give_target_away;
    bool give_link_away;
    mode_t target_mode;  // 0 for unchanged
    bool trusted;
  } const cases[] = {
      {"own_link", "Quorrel Network", false, false, 0, true},
      {"own_link_to_the_product_folder", "Quorrel Network/DoravadeDev", false, false, 0, true},
      {"own_link_to_a_folder_everybody_writes", "Quorrel Network", false, false, 0777, false},
      {"own_link_to_a_product_folder_everybody_writes", "Quorrel Network/DoravadeDev", false, false, 0777, false},
      {"own_link_to_a_folder_of_another_user", "Quorrel Network", true, false, 0, false},
      {"link_of_another_user", "Quorrel Network", false, true, 0, false},
  };
  for (const auto& c : cases) {
    HostTree tree;
    Machine machine(tree);
    machine.AddAdapter(kEthernet);
    machine.AddDisk("sda", kSerial);
    machine.SetStore(planted);
    const std::string path = machine.Path(std::string("var/lib/") + c.link);
    const std::string target = machine.Path(std::string("elsewhere/") + c.link);
    MakeFolders(std::filesystem::path(target).parent_path().string());
    std::filesystem::rename(path, target);
    Symlink(target, path);
    if (c.target_mode != 0) chmod(target.c_str(), c.target_mode);
    if ((c.give_target_away && lchown(target.c_str(), kOtherUser, kOtherUser) != 0) ||
        (c.give_link_away && lchown(path.c_str(), kOtherUser, kOtherUser) != 0)) {
      ASSERT_NE(geteuid(), 0u) << c.name;
      std::cout << c.name << " skipped: giving a file to another user needs root\n";
      continue;
    }
    RunHost(tree);
    const std::string shared = ReadFile(machine.Path(std::string(kSharedStore).substr(1))).value_or("(none)");
    // The planted record fits the disk, so it is kept where it is trusted.
    EXPECT_EQ(shared, planted) << c.name;
    if (c.trusted) {
      EXPECT_FALSE(FileExists(tree.data_home() + "/Quorrel Network")) << c.name << ": the store behind the link is used";
    } else {
      EXPECT_NE(UserStore(tree).find(RecordLine(RecordText(kSerial, "001122AABBCC", "59D"))), std::string::npos)
          << c.name << ": " << UserStore(tree);
    }
  }
}

}  // namespace
}  // namespace zq
