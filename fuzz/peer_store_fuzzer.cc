// The peer ID made from any store on a small machine. The ID must be whole,
// the store must hold the record it came from, and the next process must
// get the same ID without changing the store again.
// Input: machine NUL shared store NUL system store NUL disk serial NUL
// machine ID. The first byte of the machine field picks the hardware: bit
// 0 an Ethernet adapter, bit 1 a second one, bit 2 the disk, bit 3 the
// machine ID.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "peerid/bencoding.h"
#include "peerid/peer_id.h"
#include "peerid/store_text.h"
#include "peerid/test_machine.h"
#include "platform/profile_files.h"

namespace zq {
namespace {

constexpr char kStore[] = "/var/lib/Quorrel Network/DoravadeDev/pub_store.dat";
constexpr char kSystemStore[] = "/etc/quorrel/pub_store.dat";

// MAC part and suffix of the record the store holds.
std::string StoredParts(MemoryPlatform& memory) {
  const std::string text = ReadProfileString(memory.files, memory.profile_codec, kStore, "peerid", "computer").value_or("");
  std::istringstream in(DecodeStoreText(text));
  bencoding::var record;
  BencodeRead(in, record);
  return record["mac"].as_string() + record["hash"].as_string();
}

}  // namespace
}  // namespace zq

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq;
  const std::vector<std::string_view> fields = SplitFields(InputText(data, size), 5);
  const unsigned machine = fields[0].empty() ? 0 : static_cast<uint8_t>(fields[0][0]);
  MemoryPlatform memory;
  if (machine & 1) AddAdapter(memory, {"eth0", 2, "00:11:22:aa:bb:cc"});
  if (machine & 2) AddAdapter(memory, {"eth1", 3, "0a:0b:0c:0d:0e:0f"});
  if (machine & 4) AddDisk(memory, "sda", "device/serial", std::string(fields[3]));
  if (machine & 8) memory.files.contents()["/etc/machine-id"] = std::string(fields[4]);
  if (!fields[1].empty()) memory.files.contents()[kStore] = std::string(fields[1]);
  if (!fields[2].empty()) memory.files.contents()[kSystemStore] = std::string(fields[2]);
  memory.random.draws = {0x1234, 0x0042};

  const std::string id = GeneratePeerId(memory.platform);
  Require(id.size() == kPeerIdLength && id.back() == '1', "an ID has 16 characters and the product 1");
  Require(StoredParts(memory) + "1" == id, "the store holds the record the ID came from");
  const std::string store = memory.files.contents()[kStore];
  Require(GeneratePeerId(memory.platform) == id, "the next process gets the same ID");
  Require(memory.files.contents()[kStore] == store, "and leaves the store as it was");
  return 0;
}
