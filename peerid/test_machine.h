// Builds a machine's adapters, disks and machine ID on the memory platform,
// laid out as the kernel shows them, for the peer identity tests.
#ifndef ZQ_PEERID_TEST_MACHINE_H_
#define ZQ_PEERID_TEST_MACHINE_H_

#include <string>

#include "platform/memory/memory_platform.h"

namespace zq {

struct TestAdapter {
  std::string name;
  int ifindex = 0;
  std::string address;            // as in "address": "00:11:22:aa:bb:cc"
  std::string driver = "e1000e";  // empty: no driver link
  bool has_device = true;         // false: a virtual adapter
  int type = 1;                   // the link type: 1 Ethernet, 512 PPP, 256 SLIP
};

inline void AddAdapter(MemoryPlatform& memory, const TestAdapter& adapter) {
  const std::string folder = memory.folders.SystemRoot() + "/sys/class/net/" + adapter.name;
  memory.files.contents()[folder + "/ifindex"] = std::to_string(adapter.ifindex) + "\n";
  memory.files.contents()[folder + "/address"] = adapter.address + "\n";
  memory.files.contents()[folder + "/type"] = std::to_string(adapter.type) + "\n";
  memory.devices.entries.insert(folder + "/ifindex");
  if (adapter.has_device) memory.devices.entries.insert(folder + "/device");
  if (adapter.has_device && !adapter.driver.empty()) {
    memory.devices.links[folder + "/device/driver"] = "../../../bus/pci/drivers/" + adapter.driver;
  }
}

// A disk with a device; `attribute` ("device/serial", "serial" or
// "device/vpd_pg80") holds `content` when it is not empty.
inline void AddDisk(MemoryPlatform& memory, const std::string& name, const std::string& attribute = "",
                    const std::string& content = "") {
  const std::string folder = memory.folders.SystemRoot() + "/sys/block/" + name;
  memory.devices.entries.insert(folder + "/device");
  if (!attribute.empty()) memory.files.contents()[folder + "/" + attribute] = content;
}

// 512 bytes of IDENTIFY data whose serial field reads `serial` (at most 20
// characters, padded with zero bytes), each word little-endian with its
// first character in the high byte.
inline std::string IdentifyData(const std::string& serial) {
  std::string data(512, '\0');
  for (size_t i = 0; i < serial.size() && i < 20; ++i) data[20 + (i ^ 1)] = serial[i];
  return data;
}

}  // namespace zq

#endif  // ZQ_PEERID_TEST_MACHINE_H_
